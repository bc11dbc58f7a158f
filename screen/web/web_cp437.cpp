#include "screen/web/web_cp437.h"

#include <array>

namespace web_cp437 {
namespace {

// The same characters screen/cp437 works out, made at build time.
constexpr std::array<char32_t, 256> characters = {
#include "cp437_table.inc"
};

}  // namespace

int code_of(char32_t character) {
  if (character == 0) return -1;
  for (unsigned code = 1; code < characters.size(); ++code) {
    if (characters[code] == character) return static_cast<int>(code);
  }
  return -1;
}

}  // namespace web_cp437
