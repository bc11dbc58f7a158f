// A read-only look at the character screen for the page's tests, which
// check what they see on the canvas and find where by the text.
#include <emscripten/emscripten.h>

#include <array>

#include "screen/cells.h"

// The 40 codes of a row (1 to 25), blank cells as spaces.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_row_codes(int row) {
  static std::array<char, cells::columns + 1> codes;
  for (int column = 1; column <= cells::columns; ++column) {
    const char code = static_cast<char>(cells::at(row, column).code);
    codes[column - 1] = code == 0 ? ' ' : code;
  }
  return codes.data();
}
