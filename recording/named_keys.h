// The named keys: code 255 and a letter. Every front end gives them to the
// game by these letters and every recording writes them so; the key queue
// (screen/keys.h) names them from here.
#pragma once

#include <string_view>

namespace named_keys {

constexpr char code = '\xFF';
constexpr char up = 'H';
constexpr char down = 'P';
constexpr char left = 'K';
constexpr char right = 'M';
constexpr char insert = 'R';
constexpr char erase = 'S';  // Delete
constexpr char home = 'G';
constexpr char end = 'O';
constexpr char page_up = 'I';
constexpr char page_down = 'Q';
// F1 to F10: ';' to 'D', in order.
constexpr char function(int number) { return static_cast<char>(';' + number - 1); }
constexpr char close = 'X';  // the window's close request
// Every letter above.
constexpr std::string_view letters = "HPKMRSGOIQ;<=>?@ABCDX";

}  // namespace named_keys
