// On Windows the line goes to the console the program was started from, if
// any, and into a message box, which a player who double-clicked the game
// sees.
#include <windows.h>

#include <cstdio>

#include "screen/start_failure.h"

void report_start_failure(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  MessageBoxA(nullptr, line.c_str(), "Gulpquest", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
