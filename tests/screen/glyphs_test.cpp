// The code page 437 glyph table: the committed table is what tools/make_glyphs renders from the BIOS font, and the
// glyphs sit on the cell where the BIOS draws them, so box-drawing pieces join their neighbours.
#include "screen/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Glyph = GlyphTable::value_type;

// Bit 0x80 is the leftmost pixel, so column 0 tests 0x80 and column 7 tests 0x01.
bool pixel(const Glyph& glyph, int row, int column) { return glyph[row] & (0x80 >> column); }

// Turns a column into a byte laid out like a row, with the top pixel in bit 0x80 and the bottom
// one in 0x01. A column lit in rows 2 and 4 gives 0x20 + 0x08 = 0x28, and one lit from top to
// bottom gives 0xFF, so the checks for rows serve columns too.
std::uint8_t column_bits(const Glyph& glyph, int column) {
  std::uint8_t bits = 0;
  for (int row = 0; row < 8; ++row) bits = static_cast<std::uint8_t>(bits << 1 | pixel(glyph, row, column));
  return bits;
}

TEST(Glyphs, FullBlockFillsTheCell) {
  for (int row = 0; row < 8; ++row) EXPECT_EQ(glyphs[219][row], 0xFF) << "row " << row;
}

TEST(Glyphs, NullSpaceAndNoBreakSpaceAreBlank) {
  for (int code : {0, 32, 255}) {
    for (int row = 0; row < 8; ++row) EXPECT_EQ(glyphs[code][row], 0) << "code " << code << " row " << row;
  }
}

TEST(Glyphs, SmilingFacesAreDrawnAndSymmetric) {
  for (int code : {1, 2}) {
    int lit = 0;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        lit += pixel(glyphs[code], row, column);
        EXPECT_EQ(pixel(glyphs[code], row, column), pixel(glyphs[code], row, 7 - column))
            << "code " << code << " row " << row << " column " << column;
      }
    }
    // A blank glyph is symmetric as well, so the count of lit pixels is what shows that a face is
    // drawn.
    EXPECT_GT(lit, 8) << "code " << code;
  }
}

// Counts the lines that cross the whole cell: runs of neighbouring full rows (or columns).
int full_lines(const std::uint8_t (&slices)[8], const std::string& what) {
  int lines = 0;
  for (int i = 0; i < 8; ++i) {
    // An EXPECT rather than an ASSERT, so the count goes on after a partly drawn slice, which then
    // counts as no line.
    EXPECT_TRUE(slices[i] == 0 || slices[i] == 0xFF) << what << " is only partly drawn at " << i;
    // A line is counted at its first full slice: full slices 2 and 3 make one line, 2 and 4 make
    // two. Testing i == 0 first keeps the look at the slice before from reading outside the array.
    lines += slices[i] == 0xFF && (i == 0 || slices[i - 1] != 0xFF);
  }
  return lines;
}

struct LineCase {
  int code;
  int lines;
};

TEST(Glyphs, HorizontalLinesRunTheFullWidth) {
  for (LineCase line : {LineCase{196, 1}, LineCase{205, 2}}) {
    std::uint8_t rows[8];
    for (int row = 0; row < 8; ++row) rows[row] = glyphs[line.code][row];
    EXPECT_EQ(full_lines(rows, "code " + std::to_string(line.code)), line.lines) << "code " << line.code;
  }
}

TEST(Glyphs, VerticalLinesRunTheFullHeight) {
  for (LineCase line : {LineCase{179, 1}, LineCase{186, 2}}) {
    std::uint8_t columns[8];
    // Turned into bytes, a stroke over the full height is 0xFF, just what full_lines looks for in
    // a row.
    for (int column = 0; column < 8; ++column) columns[column] = column_bits(glyphs[line.code], column);
    EXPECT_EQ(full_lines(columns, "code " + std::to_string(line.code)), line.lines) << "code " << line.code;
  }
}

// Each double-line piece meets ║ above and below and ═ left and right on the sides it joins, and leaves the
// other edges blank.
TEST(Glyphs, DoubleLinePiecesJoinTheirNeighbours) {
  // The flags name the edges where the piece has a neighbour to meet.
  struct Piece {
    int code;
    bool up, down, left, right;
  };
  const Piece pieces[] = {
      {201, false, true, false, true}, {187, false, true, true, false}, {200, true, false, false, true},
      {188, true, false, true, false}, {203, false, true, true, true},  {202, true, false, true, true},
      {204, true, true, false, true},  {185, true, true, true, false},  {206, true, true, true, true},
  };
  // The edge patterns come from the straight pieces themselves, so the joints follow the font's
  // line positions. One slice of each is enough: the two tests above require strokes to run right
  // across the cell, which makes every row of 186 alike and every column of 205 alike.
  const std::uint8_t vertical = glyphs[186][0];
  const std::uint8_t horizontal = column_bits(glyphs[205], 0);
  for (const Piece& piece : pieces) {
    const Glyph& glyph = glyphs[piece.code];
    // All eight pixels of an edge are compared, so a stray pixel fails too. Code 201 goes down and
    // right: its bottom row must equal that of 186 and its right column that of 205, with the top
    // row and left column zero.
    EXPECT_EQ(glyph[0], piece.up ? vertical : 0) << "top of code " << piece.code;
    EXPECT_EQ(glyph[7], piece.down ? vertical : 0) << "bottom of code " << piece.code;
    EXPECT_EQ(column_bits(glyph, 0), piece.left ? horizontal : 0) << "left of code " << piece.code;
    EXPECT_EQ(column_bits(glyph, 7), piece.right ? horizontal : 0) << "right of code " << piece.code;
  }
}

#ifdef MAKE_GLYPHS

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as empty text.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each path is quoted so that blanks in it survive the shell, and standard error goes to a file
// the caller can read. The callers only tell zero from non-zero in the result.
int run_make_glyphs(const std::string& font, const std::filesystem::path& out, const std::filesystem::path& errors) {
  const std::string command =
      "\"" MAKE_GLYPHS "\" \"" + font + "\" \"" + out.string() + "\" 2> \"" + errors.string() + "\"";
  return std::system(command.c_str());
}

TEST(MakeGlyphs, RendersTheCommittedTableFromTheBiosFont) {
  // The skip returns from the test, so a machine without the font does not fail it.
  if (!std::filesystem::exists(GLYPH_FONT)) GTEST_SKIP() << GLYPH_FONT << " is not installed";
  const std::filesystem::path out = GLYPHS_OUT_DIR "/glyphs_rendered.cpp";
  // Without this, a table left by an earlier run could be compared in place of the new one.
  std::filesystem::remove(out);
  ASSERT_EQ(run_make_glyphs(GLYPH_FONT, out, GLYPHS_OUT_DIR "/glyphs_rendered.err"), 0);
  EXPECT_EQ(read_text(out), read_text(COMMITTED_GLYPHS)) << "screen/glyphs.cpp differs from make_glyphs' output";
}

TEST(MakeGlyphs, MissingFontFailsWithOneLineAndWritesNothing) {
  const std::filesystem::path out = GLYPHS_OUT_DIR "/glyphs_missing_font.cpp";
  const std::filesystem::path errors = GLYPHS_OUT_DIR "/glyphs_missing_font.err";
  // A file left by an earlier run would look like output of this one.
  std::filesystem::remove(out);
  EXPECT_NE(run_make_glyphs(GLYPHS_OUT_DIR "/no_such_font.ttf", out, errors), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  const std::string message = read_text(errors);
  // Searching backwards from position 0 can match only there, so this asks that the message begin
  // with the program's name.
  EXPECT_EQ(message.rfind("make_glyphs: ", 0), 0u) << message;
  // The first line break must be the last character, which makes it exactly one line. Empty text
  // would slip through, as npos equals size() - 1 at size 0, but the check above catches it.
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

#endif

}  // namespace
