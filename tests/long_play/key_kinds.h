// Every key a player can press, as read_key gives it: the named keys (code
// 255 and a letter), the window's close request, printable characters,
// control codes and the upper half of code page 437.
#pragma once

#include <string>
#include <vector>

namespace long_play {

const std::vector<std::string>& named_keys();
const std::vector<std::string>& every_key();  // the named keys first

std::string arrow(int direction);  // 0 up, 1 right, 2 down, 3 left

}  // namespace long_play
