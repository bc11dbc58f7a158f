/*
 * Compares two pictures cell by cell and turns the differences into a short list of rectangles to
 * redraw. find makes a grid of flags; merge walks that grid from the top, takes each row's runs
 * from runs_in_row and stretches a block downwards while the next row has a run of the same span.
 * Nothing is kept between calls, so the caller must hold on to the earlier picture.
 */
#include "screen/changed_cells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screen/picture.h"

namespace changed_cells {
namespace {

constexpr int cell_size = picture::glyph_size;
// Sending an unchanged cell costs less than another rectangle.
constexpr int bridged_gap = 1;

// A pixel is one byte, so cell_size bytes are one pixel line of a cell.
bool row_differs(const cells::Picture& before, const cells::Picture& after, int offset) {
  return std::memcmp(before.data() + offset, after.data() + offset, cell_size) != 0;
}

bool cell_differs(const cells::Picture& before, const cells::Picture& after, int column, int row) {
  for (int y = 0; y < cell_size; ++y) {
    if (row_differs(before, after, (row * cell_size + y) * cells::width + column * cell_size)) return true;
  }
  return false;
}

bool changed_at(const Grid& changed, int column, int row) { return changed[row * cells::columns + column]; }

// The row's runs of changed cells as blocks one row high.
std::vector<Block> runs_in_row(const Grid& changed, int row) {
  std::vector<Block> runs;
  for (int column = 0; column < cells::columns; ++column) {
    if (!changed_at(changed, column, row)) continue;
    // After a run of column 3 alone, column 5 gives 5 - 4 = 1 and the run grows to columns 3 to 5;
    // column 6 would give 2 and start a new run.
    const bool bridges = !runs.empty() && column - (runs.back().column + runs.back().columns) <= bridged_gap;
    if (bridges) {
      runs.back().columns = column + 1 - runs.back().column;
    } else {
      runs.push_back(Block{column, row, 1, 1});
    }
  }
  return runs;
}

// right and bottom lie one past the last cell. It needs at least one block: with none the size
// would come out negative.
Block around(const std::vector<Block>& blocks) {
  int left = cells::columns, top = cells::rows, right = 0, bottom = 0;
  for (const Block& block : blocks) {
    left = std::min(left, block.column);
    top = std::min(top, block.row);
    right = std::max(right, block.column + block.columns);
    bottom = std::max(bottom, block.row + block.rows);
  }
  return Block{left, top, right - left, bottom - top};
}

}  // namespace

Grid find(const cells::Picture& before, const cells::Picture& after) {
  Grid changed{};
  for (int row = 0; row < cells::rows; ++row) {
    for (int column = 0; column < cells::columns; ++column) {
      changed[row * cells::columns + column] = cell_differs(before, after, column, row);
    }
  }
  return changed;
}

std::vector<Block> merge(const Grid& changed) {
  std::vector<Block> blocks;
  for (int row = 0; row < cells::rows; ++row) {
    for (const Block& run : runs_in_row(changed, row)) {
      // Runs of one row never overlap, so at most one block ending just above can have this span.
      auto above = std::find_if(blocks.begin(), blocks.end(), [&](const Block& block) {
        return block.row + block.rows == row && block.column == run.column && block.columns == run.columns;
      });
      if (above != blocks.end()) {
        ++above->rows;
      } else {
        blocks.push_back(run);
      }
    }
  }
  if (blocks.size() > most_blocks) return {around(blocks)};
  return blocks;
}

}  // namespace changed_cells
