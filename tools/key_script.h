// The screenshot maker's key script: which key arrives when, as a few words
// on the command line.
//
//   t=SECONDS:KEY   the key arrives SECONDS after the clock start
//   +SECONDS:KEY    the key arrives SECONDS after the previous key (after the
//                   clock start for the first)
//
// KEY is one character as typed (a, B, 7, ...) or a name: up, down, left,
// right, esc, enter, space, tab, close (the window's close request). Words
// are separated by blanks, e.g. "t=0.5:a +0.5:space +0.3:right +0.3:up".
#pragma once

#include <string>
#include <vector>

struct ScriptedKey {
  double seconds;   // after the clock start
  std::string key;  // as read_key gives it
};

// Reads the script into `keys`. Returns "" when it reads, otherwise what is
// wrong with it, in a few words.
std::string parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys);

// Reads a decimal number of seconds, 0 to one day; false for anything else.
bool parse_seconds(const std::string& text, double& seconds);
