// A read-only look at the character screen for the page's tests, which
// check what they see on the canvas and find where by the text.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/cells.h"

// The screen as 320 x 200 RGBA pixels, for comparing with the canvas;
// built apart from what the page presents, so that reading it changes
// nothing there.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_screen_rgba() {
  static cells::Picture indices;
  static std::array<std::uint8_t, cells::width * cells::height * 4> rgba;
  cells::snapshot(indices);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint32_t colour = cells::palette[indices[i]];
    rgba[i * 4] = static_cast<std::uint8_t>(colour >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(colour);
    rgba[i * 4 + 3] = 0xFF;
  }
  return rgba.data();
}

// The 40 codes of a row (1 to 25), blank cells as spaces.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_row_codes(int row) {
  static std::array<char, cells::columns + 1> codes;
  for (int column = 1; column <= cells::columns; ++column) {
    const char code = static_cast<char>(cells::at(row, column).code);
    codes[column - 1] = code == 0 ? ' ' : code;
  }
  return codes.data();
}
