// Renders the 256 code page 437 glyphs of the IBM PC BIOS font (Px_IBM_BIOS.ttf from Debian's fonts-pc-extra) to
// 8 x 8 monochrome bitmaps and writes them as the C++ table screen/glyphs.cpp.
//
// Usage: make_glyphs FONT.ttf OUT.cpp
//
// The font draws each BIOS pixel as a 100-unit square on an 800-unit em, so at 8 pixels an em every outline edge
// falls on a pixel edge and the rasteriser reproduces the BIOS bitmaps exactly. A glyph's rows are placed from the
// font's ascender, which is the top of the cell.

#include <ft2build.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include FT_FREETYPE_H

namespace {

constexpr int cell_size = 8;
using Glyph = std::array<std::uint8_t, cell_size>;

// Codes 0x01-0x1F show as pictures on the PC rather than acting as controls.
constexpr std::array<char32_t, 32> control_pictures = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                                       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                                       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                                       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t house = 0x2302;  // code 0x7F

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_glyphs: %s\n", message.c_str());
  std::exit(EXIT_FAILURE);
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The upper half of code page 437, as the C library's converter knows it.
std::array<char32_t, 128> upper_half_codepoints() {
  iconv_t converter = iconv_open("UTF-32BE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) fail("iconv cannot convert from CP437");
  std::array<char32_t, 128> codepoints{};
  for (unsigned code = 0x80; code <= 0xFF; ++code) {
    char in = static_cast<char>(code);
    unsigned char out[4];
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1, out_left = sizeof out;
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || out_left != 0)
      fail("iconv cannot convert CP437 code 0x" + hex(code, 2));
    codepoints[code - 0x80] = char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
  }
  iconv_close(converter);
  return codepoints;
}

// Unicode for every code page 437 code; code 0 maps to 0, the blank cell.
std::array<char32_t, 256> cp437_codepoints() {
  std::array<char32_t, 256> codepoints{};
  for (unsigned code = 0; code < 0x20; ++code) codepoints[code] = control_pictures[code];
  for (unsigned code = 0x20; code < 0x7F; ++code) codepoints[code] = code;
  codepoints[0x7F] = house;
  const auto upper = upper_half_codepoints();
  for (unsigned code = 0x80; code <= 0xFF; ++code) codepoints[code] = upper[code - 0x80];
  return codepoints;
}

FT_Face open_font(FT_Library library, const char* path) {
  FT_Face face;
  if (FT_New_Face(library, path, 0, &face) != 0) fail(std::string("cannot open font ") + path);
  // A square cell one em across; 8 x 16 fonts and doubled variants have taller cells.
  const int em = face->units_per_EM;
  if (face->ascender - face->descender != em || face->max_advance_width != em || em % cell_size != 0)
    fail(std::string(path) + " is not a font of 8 x 8 cells");
  if (FT_Set_Pixel_Sizes(face, cell_size, cell_size) != 0) fail("cannot size the font to 8 pixels");
  return face;
}

// Copies the rendered bitmap onto the cell, whose top is the ascender and whose left edge is the pen position.
Glyph place_on_cell(const FT_GlyphSlot slot, int ascender, char32_t codepoint) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const int top = ascender - slot->bitmap_top;
  const int left = slot->bitmap_left;
  if (bitmap.rows > 0 && (top < 0 || left < 0 || top + static_cast<int>(bitmap.rows) > cell_size ||
                          left + static_cast<int>(bitmap.width) > cell_size))
    fail("glyph U+" + hex(codepoint, 4) + " does not fit the 8 x 8 cell");
  Glyph glyph{};
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      if (line[column / 8] & (0x80 >> (column % 8))) glyph[top + row] |= 0x80 >> (left + column);
    }
  }
  return glyph;
}

// Every outline corner must fall on a pixel corner, else the font is not an 8 x 8 pixel font drawn in outlines.
void check_on_pixel_grid(FT_Face face, FT_UInt index, char32_t codepoint) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) fail("cannot load U+" + hex(codepoint, 4));
  const FT_Outline& outline = face->glyph->outline;
  const int pixel = face->units_per_EM / cell_size;
  for (int i = 0; i < outline.n_points; ++i) {
    if (outline.points[i].x % pixel != 0 || outline.points[i].y % pixel != 0)
      fail("glyph U+" + hex(codepoint, 4) + " is not drawn on the 8 x 8 pixel grid");
  }
}

Glyph render(FT_Face face, char32_t codepoint) {
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  if (index == 0) fail("the font has no glyph for U+" + hex(codepoint, 4));
  check_on_pixel_grid(face, index, codepoint);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_NO_HINTING) != 0)
    fail("cannot render U+" + hex(codepoint, 4));
  if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && face->glyph->bitmap.rows > 0)
    fail("U+" + hex(codepoint, 4) + " did not render as a monochrome bitmap");
  return place_on_cell(face->glyph, static_cast<int>(face->size->metrics.ascender >> 6), codepoint);
}

std::array<Glyph, 256> render_all(FT_Face face, const std::array<char32_t, 256>& codepoints) {
  std::array<Glyph, 256> glyphs{};
  for (unsigned code = 1; code < 256; ++code) glyphs[code] = render(face, codepoints[code]);
  return glyphs;
}

constexpr const char* preamble =
    "// The code page 437 glyphs of the Px IBM BIOS font, rendered to 8 x 8 bitmaps.\n"
    "// Generated by tools/make_glyphs from Px_IBM_BIOS.ttf; do not edit, run the tool again.\n"
    "//\n"
    "// Font: Px IBM BIOS, from the Ultimate Oldschool PC Font Pack (https://int10h.org/oldschool-pc-fonts/),\n"
    "// as packaged by Debian in fonts-pc-extra.\n"
    "// Copyright 2015-2016 VileR.\n"
    "// Licence: CC-BY-SA-4.0, Creative Commons Attribution-ShareAlike 4.0 International\n"
    "// (https://creativecommons.org/licenses/by-sa/4.0/). This table is the font's outlines rendered as bitmaps\n"
    "// and is shared under the same licence; see docs/FONT-ATTRIBUTION.md.\n"
    "\n"
    "#include \"screen/glyphs.h\"\n"
    "\n"
    "const GlyphTable glyphs = {{\n";

std::string source_text(const std::array<Glyph, 256>& glyphs, const std::array<char32_t, 256>& codepoints) {
  std::ostringstream text;
  text << preamble;
  for (unsigned code = 0; code < 256; ++code) {
    text << "    {{";
    for (int row = 0; row < cell_size; ++row) text << (row ? ", " : "") << "0x" << hex(glyphs[code][row], 2);
    text << "}},  // 0x" << hex(code, 2);
    if (code != 0) text << " U+" << hex(codepoints[code], 4);
    text << "\n";
  }
  text << "}};\n";
  return text.str();
}

void write_file(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: make_glyphs FONT.ttf OUT.cpp");
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) fail("cannot start FreeType");
  const FT_Face face = open_font(library, argv[1]);
  const auto codepoints = cp437_codepoints();
  const auto glyphs = render_all(face, codepoints);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  write_file(argv[2], source_text(glyphs, codepoints));
  return EXIT_SUCCESS;
}
