/*
 * Builds the key lists once, on first use, and hands out references to them; every_key extends the
 * named keys with the single-character codes.
 */
#include "tests/long_play/key_kinds.h"

#include "screen/headless/headless.h"

namespace long_play {
namespace {

// Arrows, Insert, Delete, Home, End, Page Up and Down, F1 to F10, close.
std::vector<std::string> name_keys() {
  std::vector<std::string> keys;
  for (const char letter : std::string("HPKMRSGOIQ;<=>?@ABCDX")) keys.push_back(std::string("\xFF") + letter);
  return keys;
}

std::vector<std::string> all_keys() {
  std::vector<std::string> keys = named_keys();
  // Code 255 is left out because it opens a named key. Code 0 stays in, as a string of length one.
  for (int code = 0; code < 255; ++code) keys.push_back(std::string(1, static_cast<char>(code)));
  return keys;
}

}  // namespace

const std::vector<std::string>& named_keys() {
  static const std::vector<std::string> keys = name_keys();
  return keys;
}

const std::vector<std::string>& every_key() {
  static const std::vector<std::string> keys = all_keys();
  return keys;
}

std::string arrow(int direction) {
  static const std::string arrows[] = {headless::up(), headless::right(), headless::down(), headless::left()};
  // The mask wraps any number into range: 5 gives right, -1 gives left.
  return arrows[direction & 3];
}

}  // namespace long_play
