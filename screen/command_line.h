// The command line, read once at start-up: the options the front end
// takes, and the rest, which the game reads as argument_text().
#pragma once

#include <string>

namespace command_line {

struct Options {
  bool help = false;         // --help: the usage, then exit
  bool version = false;      // --version, whichever of the two comes first
  bool terminal = false;     // --terminal
  std::string record;        // --record FILE
  std::string replay;        // --replay FILE
  bool force = false;        // --force: --record may write over FILE
  bool daily = false;        // --daily or --daily=N: the layouts of a day (daily.h)
  bool seeded = false;       // --seed=S: the layouts of a seed (daily.h)
  std::string witness;       // --witness URL: the server that watches the game
  std::string player;        // --player NAME: whose game it watches
  std::string key;           // --key FILE: the player's key, from FILE ("-": standard input)
  std::string arguments;     // every word but the recording options and their files, joined by blanks
  std::string error;         // "" or what is wrong with them
  bool usage_error = false;  // the error is an option the program does not have
  int status = 1;            // what the program ends with for that error: 2 for a value it cannot take
};

// A file name (or a URL, or a name) never reaches `arguments`: one holding "-w" must not make the
// game windowed. `--daily` reaches it as the day it resolves to today,
// "--daily=N", so that a recording of it replays that day; `--seed S`
// reaches it as "--seed=S".
Options parse(int argc, char** argv);

// Prints the usage for --help or the version for --version on standard
// output and returns true; false when neither is asked.
bool print_info(const Options& options);

// Says what is wrong with the options and returns the status to end with:
// 2, with the usage line, for an option the program does not have; else 1.
int refuse(const Options& options);

}  // namespace command_line

// What argument_text() gives from now on; the game's layouts are seeded
// from the day its "--daily=N" names, the seed its "--seed=S" names, or from
// the clock (daily::play).
void set_argument_text(const std::string& text);
