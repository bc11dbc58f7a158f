// What a key read from curses means to the game: its key text, or "" for a
// key the game has no text for.
#pragma once

#include <curses.h>

#include <string>

namespace terminal_keys {

// `status` and `key` as get_wch gave them: OK and a character, or
// KEY_CODE_YES and one of curses' key codes.
std::string key_text(int status, wint_t key);

}  // namespace terminal_keys
