// What a cell shows when something on it has moved or changed: whatever
// still stands there, the most pressing first.
#pragma once

#include <cstdint>

#include "game/state.h"

// A live monster, else the hero, else a counting bomb's digit, else food,
// else a blank.
void redraw_cell(std::int32_t x, std::int32_t y);

// A counting bomb's digit: its fuse, 1 to 3, in light red.
void draw_fuse(const Bomb& bomb);
