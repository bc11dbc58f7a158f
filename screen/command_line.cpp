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

// The usage, as this build plays: with the terminal, or (Windows) without.
#ifndef GULPQUEST_NO_TERMINAL
constexpr const char* usage_line = "Usage: gulpquest [-W] [--terminal]\n";
constexpr const char* where_it_plays =
    "monsters. Runs full screen unless -W asks for a window; in the terminal\n"
    "with --terminal, or when there is no display to open a window on.\n"
    "The terminal plays in any locale; where it cannot show the game's glyphs\n"
    "(the C locale) it draws lines for the frame, @ for Pelto, % for food\n"
    "and M for a monster.\n";
constexpr const char* window_only = " (window only)";
constexpr const char* terminal_option = "  --terminal         play in the terminal\n";
constexpr const char* replay_where = "with -W in a window, or\n                     --terminal";
#else
constexpr const char* usage_line = "Usage: gulpquest [-W]\n";
constexpr const char* where_it_plays = "monsters. Runs full screen unless -W asks for a window.\n";
constexpr const char* window_only = "";
constexpr const char* terminal_option = "";
constexpr const char* replay_where = "with -W in a window";
#endif

std::string usage() {
  return std::string(usage_line) +
         "\n"
         "Guide Pelto round the playfield, eat all the food and keep clear of the\n" +
         where_it_plays +
         "\n"
         "Keys:\n"
         "  arrow keys         move Pelto\n"
         "  B                  arm a bomb; it drops on the cell Pelto leaves next\n"
         "  Escape             quit (answer Y), or keep playing (answer N)\n"
         "  Alt+Enter, F11     switch between window and full screen" +
         window_only +
         "\n"
         "  Alt+A              switch between square pixels and the 4:3 shape" +
         window_only +
         "\n"
         "\n"
         "Game controllers (" +
         (window_only[0] != '\0' ? "window only; " : "") +
         "plug them in at any time, several at once):\n"
         "  D-pad, left stick  the arrow keys\n"
         "  A (Cross)          B, a bomb\n"
         "  Y (Triangle)       Y          B (Circle)   N\n"
         "  Start              Escape     Back         nothing\n"
         "  other buttons      a key that only leaves a screen that waits for one (triggers too)\n"
         "\n"
         "Options:\n"
         "  -W                 play in a window\n" +
         terminal_option +
         "  --record FILE      play as usual and record the game in FILE, to watch it\n"
         "                     again or to send with a bug report\n"
         "  --force            let --record write over a FILE that exists\n"
         "  --replay FILE      watch a recorded game (" +
         replay_where +
         "): Space pauses, + and - double and halve the\n"
         "                     speed, . goes on to the next change while paused,\n"
         "                     Escape ends\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n";
}

// "--name FILE" or "--name=FILE"; true when argv[i] is the option.
bool take_file(int argc, char** argv, int& i, std::string_view name, std::string& file, std::string& error) {
  const std::string_view word = argv[i];
  const std::string long_name = "--" + std::string(name);
  std::string value;
  if (word == long_name) {
    if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
      error = long_name + " needs a file name";
      return true;
    }
    value = argv[++i];
  } else if (word.substr(0, long_name.size() + 1) == long_name + "=") {
    value = word.substr(long_name.size() + 1);
    if (value.empty()) error = long_name + " needs a file name";
  } else {
    return false;
  }
  if (!file.empty() && error.empty()) error = long_name + " is given twice";
  file = value;
  return true;
}

std::string errors_of(const command_line::Options& options) {
  if (!options.error.empty()) return options.error;
  if (!options.record.empty() && !options.replay.empty()) return "--record and --replay do not go together";
  if (options.force && options.record.empty()) return "--force goes only with --record";
  return "";
}

}  // namespace

namespace command_line {

Options parse(int argc, char** argv) {
  Options options;
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    if (take_file(argc, argv, i, "record", options.record, options.error)) continue;
    if (take_file(argc, argv, i, "replay", options.replay, options.error)) continue;
    const std::string_view word = argv[i];
    if (word == "--force") {
      options.force = true;
      continue;
    }
    if (word == "--help" && !options.version) options.help = true;
    if (word == "--version" && !options.help) options.version = true;
    if (word == "--terminal") options.terminal = true;
    if (!first) options.arguments += ' ';
    options.arguments += word;
    first = false;
  }
  options.error = errors_of(options);
  return options;
}

bool print_info(const Options& options) {
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
  } else if (options.version) {
    std::puts("gulpquest " GULPQUEST_VERSION);
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

}  // namespace command_line

void set_argument_text(const std::string& text) { arguments = text; }

std::string argument_text() { return arguments; }
