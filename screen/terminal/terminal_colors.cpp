/*
 * start() settles whether 16, 8 or no colours are available and sets up the pairs; look() then
 * picks pair and weight by that result, so start() must come first.
 */
#include "screen/terminal/terminal_colors.h"

namespace terminal_colors {
namespace {

constexpr int text_colors = 16;
constexpr int dark_colors = 8;

// The text palette's dark half in curses' order of colours.
constexpr short curses_color[dark_colors] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int colors_shown = 0;  // 0 on a terminal without colours

bool bright(int color) { return color >= dark_colors; }

// Pair 0 is curses' default, so colours start at pair 1 and 16 of them need more than 16 pairs.
short pair_of(int color) { return static_cast<short>(color + 1); }

}  // namespace

void start() {
  colors_shown = 0;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= text_colors && COLOR_PAIRS > text_colors) {
    colors_shown = text_colors;
  } else if (COLOR_PAIRS > dark_colors) {
    colors_shown = dark_colors;
  } else {
    return;
  }
  for (int color = 0; color < colors_shown; ++color) {
    const short dark = curses_color[color % dark_colors];
    // Colour 12 takes dark entry 4, red (1), plus 8: curses colour 9 in pair 13.
    init_pair(pair_of(color), bright(color) ? static_cast<short>(dark + dark_colors) : dark, COLOR_BLACK);
  }
}

Look look(int color) {
  color &= text_colors - 1;
  if (colors_shown == text_colors) return {A_NORMAL, pair_of(color)};
  const attr_t weight = bright(color) ? A_BOLD : A_NORMAL;
  // With eight colours, 12 becomes bold in pair 5.
  if (colors_shown == dark_colors) return {weight, pair_of(color % dark_colors)};
  return {weight, 0};
}

}  // namespace terminal_colors
