// The command line, read once at start-up: the options the front end
// takes, and the rest, which the game reads as argument_text().
#pragma once

#include <string>

namespace command_line {

struct Options {
  bool help = false;      // --help: the usage, then exit
  bool version = false;   // --version, whichever of the two comes first
  bool terminal = false;  // --terminal
  std::string record;     // --record FILE
  std::string replay;     // --replay FILE
  bool force = false;     // --force: --record may write over FILE
  std::string arguments;  // every word but the recording options and their files, joined by blanks
  std::string error;      // "" or what is wrong with them
};

// A file name never reaches `arguments`: one holding "-w" must not make the
// game windowed.
Options parse(int argc, char** argv);

// Prints the usage for --help or the version for --version on standard
// output and returns true; false when neither is asked.
bool print_info(const Options& options);

}  // namespace command_line

// What argument_text() gives from now on.
void set_argument_text(const std::string& text);
