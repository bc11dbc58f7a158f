#include "screen/cells.h"

#include <algorithm>
#include <mutex>

#include "screen/glyphs.h"

namespace cells {

// The standard 16-colour text palette (brown is AA5500, not dark yellow);
// the other 240 entries stay black, as the game never uses them.
const std::array<std::uint32_t, 256> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int tab_width = 8;
constexpr Cell blank{' ', 0};

struct Screen {
  Grid grid;
  Picture picture;
  int row = 1;
  int column = 1;
  int foreground = 15;
  std::uint64_t version = 0;
  bool changed = false;  // since the last change() began
};

std::mutex lock;
Screen screen;
void (*change_hook)() = nullptr;
bool painting = true;  // the picture follows the cells

Cell& grid_at(int row, int column) { return screen.grid[(row - 1) * columns + (column - 1)]; }

// Repainting a cell with what it already shows changes nothing, so the
// game's many redraws of an unchanged cell never wake a presenter.
void paint(int row, int column, Cell cell) {
  Cell& old = grid_at(row, column);
  if (old.code == cell.code && old.color == cell.color) return;
  old = cell;
  screen.changed = true;
  if (!painting) return;
  const auto& rows_of_glyph = glyphs[cell.code];
  constexpr int size = glyph_size;
  for (int line = 0; line < size; ++line) {
    std::uint8_t* out = &screen.picture[((row - 1) * size + line) * width + (column - 1) * size];
    for (int bit = 0; bit < size; ++bit) out[bit] = (rows_of_glyph[line] & (0x80 >> bit)) ? cell.color : 0;
  }
}

void scroll_up() {
  screen.changed = true;
  std::copy(screen.grid.begin() + columns, screen.grid.end(), screen.grid.begin());
  if (painting) std::copy(screen.picture.begin() + width * glyph_size, screen.picture.end(), screen.picture.begin());
  for (int column = 1; column <= columns; ++column) paint(rows, column, blank);
}

void next_row() {
  screen.column = 1;
  if (++screen.row > rows) {
    scroll_up();
    screen.row = rows;
  }
}

void tab() {
  const int target = ((screen.column - 1) / tab_width + 1) * tab_width + 1;
  while (screen.column < target) paint(screen.row, screen.column++, blank);
}

void put(std::uint8_t code) {
  // A full row leaves the cursor past column 40; the wrap happens only when
  // something more is printed, so a full row 25 does not scroll.
  const bool wrap_pending = screen.column > columns;
  if (code == 10 || code == 13) {
    next_row();
    return;
  }
  if (wrap_pending) next_row();
  if (code == 9) {
    tab();
  } else {
    paint(screen.row, screen.column++, Cell{code, static_cast<std::uint8_t>(screen.foreground)});
  }
}

void clear_locked() {
  screen.changed = true;
  screen.grid.fill(blank);
  if (painting) screen.picture.fill(0);
  screen.row = 1;
  screen.column = 1;
}

// Runs a change under the lock, then tells the front end.
template <typename Change>
void change(Change&& body) {
  {
    std::lock_guard guard(lock);
    screen.changed = false;
    body();
    if (!screen.changed) return;
    ++screen.version;
  }
  if (change_hook) change_hook();
}

}  // namespace

void reset() {
  change([] {
    clear_locked();
    screen.foreground = 15;
  });
}

void clear() { change(clear_locked); }

void paint_picture(bool paint) {
  std::lock_guard guard(lock);
  painting = paint;
  if (paint) screen.picture.fill(0);
}

void locate(int row, int column) {
  std::lock_guard guard(lock);
  screen.row = std::clamp(row, 1, rows);
  screen.column = std::clamp(column, 1, columns);
}

void set_color(int foreground) {
  std::lock_guard guard(lock);
  screen.foreground = foreground & 0xFF;
}

void print(std::string_view text, bool line_end) {
  change([&] {
    for (char c : text) {
      if (c == '\0') break;
      put(static_cast<std::uint8_t>(c));
    }
    if (line_end) put(10);
  });
}

Cell at(int row, int column) {
  std::lock_guard guard(lock);
  if (row < 1 || row > rows || column < 1 || column > columns) return blank;
  return grid_at(row, column);
}

std::uint8_t pixel(int x, int y) {
  std::lock_guard guard(lock);
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  return screen.picture[y * width + x];
}

int cursor_row() {
  std::lock_guard guard(lock);
  return screen.row;
}

int cursor_column() {
  std::lock_guard guard(lock);
  return screen.column;
}

int color() {
  std::lock_guard guard(lock);
  return screen.foreground;
}

Grid grid() {
  std::lock_guard guard(lock);
  return screen.grid;
}

std::uint32_t hash(const Grid& cells) {
  constexpr std::uint32_t offset_basis = 2166136261u;
  constexpr std::uint32_t prime = 16777619u;
  std::uint32_t hash = offset_basis;
  for (const Cell cell : cells) {
    hash = (hash ^ cell.code) * prime;
    hash = (hash ^ cell.color) * prime;
  }
  return hash;
}

std::uint32_t hash() { return hash(grid()); }

std::uint64_t snapshot(Picture& out) {
  std::lock_guard guard(lock);
  out = screen.picture;
  return screen.version;
}

std::uint64_t version() {
  std::lock_guard guard(lock);
  return screen.version;
}

void set_change_hook(void (*hook)()) { change_hook = hook; }

}  // namespace cells
