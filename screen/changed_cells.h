// Which 8 x 8 cells of the picture changed between two presents, gathered
// into a few blocks, so that the window and the page redraw and send only
// those: a monster's step changes 2 of the 1,000 cells.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "screen/cells.h"

namespace changed_cells {

// Whole cells: the top left one's column and row, from 0, and the size.
struct Block {
  int column;
  int row;
  int columns;
  int rows;
  friend bool operator==(const Block&, const Block&) = default;
};

// A picture changed in scattered cells all over is sent whole: merge never
// gives more blocks than this.
constexpr std::size_t most_blocks = 48;

// One flag a cell, row by row.
using Grid = std::array<bool, cells::columns * cells::rows>;

Grid find(const cells::Picture& before, const cells::Picture& after);

// The changed cells in blocks that may take in a few unchanged ones: each
// row's runs, with gaps of one cell bridged, merged downwards with the runs
// below that span the same columns. Top to bottom, left to right. When that
// still leaves many blocks, the one block around them all.
std::vector<Block> merge(const Grid& changed);

}  // namespace changed_cells
