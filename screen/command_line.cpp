#include "screen/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "screen/screen.h"

#ifndef GULPQUEST_VERSION
#define GULPQUEST_VERSION "unknown"
#endif

namespace {

std::string arguments;

constexpr const char* usage =
    "Usage: gulpquest [-W] [--terminal]\n"
    "\n"
    "Guide Pelto round the playfield, eat all the food and keep clear of the\n"
    "monsters. Runs full screen unless -W asks for a window; in the terminal\n"
    "with --terminal, or when there is no display to open a window on.\n"
    "The terminal plays in any locale; where it cannot show the game's glyphs\n"
    "(the C locale) it draws lines for the frame, @ for Pelto, % for food\n"
    "and M for a monster.\n"
    "\n"
    "Keys:\n"
    "  arrow keys         move Pelto\n"
    "  B                  arm a bomb; it drops on the cell Pelto leaves next\n"
    "  Escape             quit (answer Y), or keep playing (answer N)\n"
    "  Alt+Enter, F11     switch between window and full screen (window only)\n"
    "  Alt+A              switch between square pixels and the 4:3 shape (window only)\n"
    "\n"
    "Game controllers (window only; plug them in at any time, several at once):\n"
    "  D-pad, left stick  the arrow keys\n"
    "  A (Cross)          B, a bomb\n"
    "  Y (Triangle)       Y          B (Circle)   N\n"
    "  Start              Escape     Back         nothing\n"
    "  other buttons      a key that only leaves a screen that waits for one (triggers too)\n"
    "\n"
    "Options:\n"
    "  -W                 play in a window\n"
    "  --terminal         play in the terminal\n"
    "  --record FILE      play as usual and record the game in FILE, to watch it\n"
    "                     again or to send with a bug report\n"
    "  --force            let --record write over a FILE that exists\n"
    "  --replay FILE      watch a recorded game (with -W in a window, or\n"
    "                     --terminal): Space pauses, + and - double and halve the\n"
    "                     speed, . goes on to the next change while paused,\n"
    "                     Escape ends\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

}  // namespace

void remember_arguments(int argc, char** argv) {
  arguments.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
}

void set_argument_text(const std::string& text) { arguments = text; }

bool terminal_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--terminal") return true;
  }
  return false;
}

bool print_info_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      std::fputs(usage, stdout);
    } else if (option == "--version") {
      std::puts("gulpquest " GULPQUEST_VERSION);
    } else {
      continue;
    }
    std::fflush(stdout);
    return true;
  }
  return false;
}

std::string argument_text() { return arguments; }
