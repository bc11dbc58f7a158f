// Which cells the window redraws after a change of the picture, and the few
// rectangles it sends them in.
#include "screen/changed_cells.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace changed_cells {

// Block's printer sits in Block's own namespace because GoogleTest finds PrintTo by
// argument-dependent lookup. From the unnamed namespace below it would not be found, and a failed
// merge would print raw bytes instead of {column, row, columns, rows}.
void PrintTo(const Block& block, std::ostream* out) {
  *out << "{" << block.column << ", " << block.row << ", " << block.columns << ", " << block.rows << "}";
}

}  // namespace changed_cells

namespace {

using changed_cells::Block;

struct Pixel {
  int x;
  int y;
};

struct FindCase {
  const char* name;
  std::vector<Pixel> changed;
  std::vector<std::pair<int, int>> cells;  // column, row
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class Find : public ::testing::TestWithParam<FindCase> {};

TEST_P(Find, FlagsTheCellsThatHoldAChangedPixel) {
  cells::Picture before{};
  // A varied background of values 0 to 15 (0, 7, 14, 5 and so on), so bit 0x20 is clear everywhere
  // before the change.
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 7 % 16);
  cells::Picture after = before;
  // Flipping a bit makes the pixel differ whatever it held. A pixel listed twice in one case would
  // flip back and count as unchanged, so each case lists a pixel once.
  for (const Pixel& pixel : GetParam().changed) after[pixel.y * cells::width + pixel.x] ^= 0x20;
  changed_cells::Grid expected{};
  // The flags make the order of the listed cells irrelevant, and the whole grid is compared, so a
  // cell flagged needlessly fails as surely as one missed.
  for (const auto& [column, row] : GetParam().cells) expected[row * cells::columns + column] = true;
  EXPECT_EQ(changed_cells::find(before, after), expected);
}

// Cells are 8 by 8 pixels, and the cases sit on their edges: pixel (15, 7) is the last of cell (1,
// 0), since 15 / 8 = 1 and 7 / 8 = 0, while (16, 8) is the first of cell (2, 1).
INSTANTIATE_TEST_SUITE_P(Pictures, Find,
                         ::testing::Values(FindCase{"nothing", {}, {}}, FindCase{"top_left_pixel", {{0, 0}}, {{0, 0}}},
                                           FindCase{"bottom_right_pixel", {{319, 199}}, {{39, 24}}},
                                           FindCase{"last_pixel_of_a_cell", {{15, 7}}, {{1, 0}}},
                                           FindCase{"first_pixel_of_the_next", {{16, 8}}, {{2, 1}}},
                                           FindCase{"a_monster_step", {{100, 50}, {108, 50}}, {{12, 6}, {13, 6}}},
                                           FindCase{"one_cell_twice", {{3, 3}, {4, 4}}, {{0, 0}}}),
                         [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

struct MergeCase {
  const char* name;
  std::vector<std::string> rows;  // from row 0 down, '#' a changed cell
  std::vector<Block> blocks;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

// Rows may be short or left out, since the grid starts with no cell set: {"", "..#"} sets only
// index 1 * columns + 2. A row longer than cells::columns would run on into the next one.
changed_cells::Grid grid_of(const std::vector<std::string>& rows) {
  changed_cells::Grid grid{};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      grid[row * cells::columns + column] = rows[row][column] == '#';
    }
  }
  return grid;
}

// The four corner cells.
std::vector<std::string> corners() {
  // The rows between the first and the last stay empty strings, which grid_of reads as unchanged.
  std::vector<std::string> rows(cells::rows);
  rows.front() = rows.back() = "#" + std::string(cells::columns - 2, '.') + "#";
  return rows;
}

// One cell in four of every row: more blocks than are worth sending.
std::vector<std::string> chequered() {
  std::vector<std::string> rows;
  for (int row = 0; row < cells::rows; ++row) {
    std::string line;
    // Each row shifts the pattern one column to the left: row 0 has cells 0, 4, 8 and so on, row 1
    // has 3, 7, 11. Gaps of three are too wide to bridge and no cell lies right below another, so
    // nothing joins.
    for (int column = 0; column < cells::columns; ++column) line += (row + column) % 4 == 0 ? '#' : '.';
    rows.push_back(line);
  }
  return rows;
}

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, GathersTheCellsInAFewBlocks) {
  // Vectors compare element by element, so the order of the blocks counts too: by top row, then
  // from left to right.
  EXPECT_EQ(changed_cells::merge(grid_of(GetParam().rows)), GetParam().blocks);
}

// Runs in neighbouring rows join only when they start and end in the same columns. In
// a_column_beside_a_block, columns 0 and 1 run through three rows and column 4 through two, giving
// two blocks of different heights. Bridging a gap of one redraws an unchanged cell to save a
// block.
INSTANTIATE_TEST_SUITE_P(
    Grids, Merge,
    ::testing::Values(MergeCase{"nothing", {}, {}}, MergeCase{"one_cell", {"", "..#"}, {{2, 1, 1, 1}}},
                      MergeCase{"a_step_sideways", {"....##"}, {{4, 0, 2, 1}}},
                      MergeCase{"a_step_down", {"...#", "...#"}, {{3, 0, 1, 2}}},
                      MergeCase{"a_step_aslant", {"...#", "..#"}, {{3, 0, 1, 1}, {2, 1, 1, 1}}},
                      MergeCase{"a_gap_of_one_is_bridged", {"#.#"}, {{0, 0, 3, 1}}},
                      MergeCase{"a_gap_of_two_is_not", {"#..#"}, {{0, 0, 1, 1}, {3, 0, 1, 1}}},
                      MergeCase{"rows_of_other_spans_stay_apart", {"####", ".##."}, {{0, 0, 4, 1}, {1, 1, 2, 1}}},
                      MergeCase{"a_column_beside_a_block", {"##..#", "##..#", "##"}, {{0, 0, 2, 3}, {4, 0, 1, 2}}},
                      MergeCase{"a_whole_row", {"", "", "########################################"}, {{0, 2, 40, 1}}},
                      MergeCase{
                          "the_whole_picture", std::vector<std::string>(25, std::string(40, '#')), {{0, 0, 40, 25}}},
                      MergeCase{"the_corners", corners(), {{0, 0, 1, 1}, {39, 0, 1, 1}, {0, 24, 1, 1}, {39, 24, 1, 1}}},
                      MergeCase{"scattered_all_over_goes_whole", chequered(), {{0, 0, 40, 25}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
