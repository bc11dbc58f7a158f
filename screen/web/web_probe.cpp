// A read-only look at the character screen for the page's tests, which
// check what they see on the canvas and find where by the text.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "screen/cells.h"
#include "screen/picture.h"

// The screen as 320 x 200 RGBA pixels, for comparing with the canvas;
// built apart from what the page presents, so that reading it changes
// nothing there.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_screen_rgba() {
  static cells::Picture indices;
  static std::array<std::uint8_t, cells::width * cells::height * 4> rgba;
  cells::snapshot(indices);
  picture::to_rgba(indices, rgba.data());
  return rgba.data();
}

// The 40 codes of a row (1 to 25), blank cells as spaces.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_row_codes(int row) {
  static std::string codes;
  codes = picture::row_codes(row);
  return codes.c_str();
}
