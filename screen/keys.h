// The queue of key texts between whoever hears the keyboard and the game:
// at most 15 wait; one more drops the oldest. Safe to fill from one thread
// while another reads.
#pragma once

#include <string>
#include <string_view>

namespace keys {

// The named keys are code 255 and a letter; every front end gives them,
// and recordings write them, by these letters.
namespace named {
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
}  // namespace named

// A named key's text.
inline std::string named_key(char letter) { return std::string{named::code, letter}; }

constexpr int capacity = 15;

void push(const std::string& key);
std::string pop();  // "" when empty
bool waiting();
int count();  // how many wait
void clear();

// Waits until a key is queued or the time passes; true when one waits.
bool wait_for(double seconds);

// Waits until a key is queued, however long that takes.
void wait();

}  // namespace keys
