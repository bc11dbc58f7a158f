#!/usr/bin/env python3
"""Prints the screen cell (column row, counted from 1) that shows Pelto in a
picture of the game, or "none": the cell whose 8 x 8 pixels equal those of
the hero's glyph picture (make_icon's, 8 x 8). Reads the pictures through
ImageMagick's convert.

Usage: hero_cell.py PICTURE.png SCALE HERO.png
"""
import subprocess
import sys


def rgb(path, width, height):
    raw = subprocess.run(["convert", path, "-sample", f"{width}x{height}!", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    if len(raw) != width * height * 3:
        sys.exit(f"hero_cell: {path} is not {width} x {height} at this scale")
    return raw


def main():
    picture, scale, hero = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    screen = rgb(picture, 320, 200) if scale else b""
    glyph = rgb(hero, 8, 8)
    for row in range(25):
        for column in range(40):
            if all(screen[((row * 8 + y) * 320 + column * 8) * 3:][:24] == glyph[y * 24:][:24] for y in range(8)):
                print(column + 1, row + 1)
                return
    print("none")


main()
