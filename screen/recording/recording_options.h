// The command line's recording options, taken out before the game sees
// it: a file name never reaches argument_text() (one holding "-w" must not
// make the game windowed).
#pragma once

#include <string>
#include <vector>

namespace recording_options {

struct Options {
  std::string record;       // --record FILE
  std::string replay;       // --replay FILE
  bool force = false;       // --force: --record may write over FILE
  std::vector<char*> rest;  // argv without them, argv[0] first
  std::string error;        // "" or what is wrong with them
};

Options read(int argc, char** argv);

}  // namespace recording_options
