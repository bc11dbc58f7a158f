// Keys as curses reads them from the terminal, decoded into the game's key
// texts by terminal_keys.
#pragma once

#include <string>

namespace terminal_input {

// After curses starts on the terminal: keys come one at a time, unechoed,
// without waiting, named keys decoded, and Escape told apart from the start
// of a key's sequence within a few tens of milliseconds.
void start();

struct Input {
  bool waiting = false;  // false: nothing more to read for now
  bool resized = false;  // the terminal changed size
  std::string key;       // the game's key text; "" for a key it has no text for
};

// The next key that waits, without waiting for one.
Input read();

}  // namespace terminal_input
