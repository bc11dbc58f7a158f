// gulpquest-level-recording FILE LEVEL: writes a recording of a long-play
// game that gets to LEVEL, for the terminal's test of the replay viewer's
// level keys. Ends with 1 where none does.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/recording/level_recording.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: gulpquest-level-recording FILE LEVEL\n", stderr);
    return 2;
  }
  const std::string text = level_recording::reaching(std::atoi(argv[2]));
  if (text.empty()) return 1;
  std::ofstream(argv[1], std::ios::binary) << text;
  return 0;
}
