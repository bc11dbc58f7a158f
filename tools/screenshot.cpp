// gulpquest-shot: plays the real game on the headless front end, from program
// start, with scripted keys and a clock of its own, and writes what the
// screen shows as a PNG.
//
// The game runs until the clock reaches --until or until it waits for a key
// the script does not hold, whichever comes first. The same start and keys
// give the same picture every time: the start is also the game's seed.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow.h"
#include "screen/cells.h"
#include "screen/command_line.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tools/key_script.h"
#include "tools/png_file.h"

namespace {

constexpr int largest_scale = 16;

constexpr const char* usage =
    "Usage: gulpquest-shot [OPTION]... OUT.png\n"
    "\n"
    "Plays Gulpquest from program start on a headless screen and writes the\n"
    "320 x 200 picture it shows as a PNG.\n"
    "\n"
    "Options:\n"
    "  --scale N        make every pixel N x N (1 to 16; default 1)\n"
    "  --start SECONDS  the clock at program start; it also seeds the game\n"
    "                   (default 1000)\n"
    "  --keys SCRIPT    the keys to type, words separated by blanks:\n"
    "                     t=SECONDS:KEY  SECONDS after the start\n"
    "                     +SECONDS:KEY   SECONDS after the previous key\n"
    "                   KEY is one character (a, B, 7) or one of up, down,\n"
    "                   left, right, esc, enter, space, tab, close\n"
    "  --until SECONDS  stop this long after the start (default 60)\n"
    "  --args TEXT      the game's command line (default none); --daily[=N]\n"
    "                   in it lays out today's levels or day N's, whatever\n"
    "                   the start\n"
    "  --record FILE    also write the game's recording to FILE\n"
    "  --help           show this help and exit\n"
    "\n"
    "The game also stops when it waits for a key the script does not hold.\n"
    "Example, a level after three moves:\n"
    "  gulpquest-shot --scale 2 --keys \"t=0.5:space +0.5:space +0.3:right\n"
    "    +0.3:right +0.3:up\" --until 3 level.png\n"
    "\n"
    "Exit status: 0 when the picture is written, 1 when it cannot be, 2 for a\n"
    "bad command line.\n";

struct Options {
  int scale = 1;
  double start = 1000;
  double until = 60;
  std::string keys;
  std::string arguments;
  std::string record;
  std::string out;
  bool help = false;
};

int complain(const std::string& message, int status) {
  std::fprintf(stderr, "gulpquest-shot: %s\n", message.c_str());
  return status;
}

bool parse_scale(const std::string& text, int& scale) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  scale = std::stoi(text);
  return scale >= 1 && scale <= largest_scale;
}

// The game's command line as the desktop program takes it: a --daily word
// becomes the day it plays, "--daily=N", and a bad day is refused.
std::string game_arguments(const std::string& text, std::string& arguments) {
  std::string joined;
  bool daily = false;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, blank - at);
    if (word.starts_with("--daily")) {
      std::string program = "gulpquest-shot";
      char* argv[] = {program.data(), word.data()};
      const command_line::Options options = command_line::parse(2, argv);
      if (!options.error.empty()) return "--args: " + options.error;
      if (options.daily && daily) return "--args: --daily is given twice";
      daily = daily || options.daily;
      word = options.arguments;
    }
    joined += (at == 0 ? "" : " ") + word;
    at = blank + 1;
  }
  arguments = joined;
  return "";
}

// Reads one option and its value; returns "" or what is wrong.
std::string parse_option(std::string_view option, const std::string& value, Options& options) {
  if (option == "--scale") return parse_scale(value, options.scale) ? "" : "--scale wants a whole number 1 to 16";
  if (option == "--start") return parse_seconds(value, options.start) ? "" : "--start wants seconds, 0 to 86400";
  if (option == "--until") return parse_seconds(value, options.until) ? "" : "--until wants seconds, 0 to 86400";
  if (option == "--keys") {
    options.keys = value;
  } else if (option == "--args") {
    return game_arguments(value, options.arguments);
  } else if (option == "--record") {
    options.record = value;
  } else {
    return "unknown option " + std::string(option) + " (try --help)";
  }
  return "";
}

std::string parse_command_line(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help") {
      options.help = true;
      return "";
    }
    if (word.starts_with("-") && word.size() > 1) {
      if (i + 1 == argc) return std::string(word) + " wants a value";
      const std::string wrong = parse_option(word, argv[++i], options);
      if (!wrong.empty()) return wrong;
    } else if (options.out.empty()) {
      options.out = word;
    } else {
      return "only one picture file, please";
    }
  }
  return options.out.empty() ? "no picture file given (try --help)" : "";
}

// Plays from program start until the game stops; returns "" or what went
// wrong inside the game.
std::string play(const Options& options, const std::vector<ScriptedKey>& keys) {
  headless::reset(options.start);
  headless::set_arguments(options.arguments);
  if (!options.record.empty()) headless::record(options.arguments);
  for (const ScriptedKey& key : keys) headless::type_at(options.start + key.seconds, key.key);
  headless::stop_at(options.start + options.until);
  try {
    run_game();
  } catch (const headless::Stopped&) {
  } catch (const headless::Ended&) {
  } catch (const std::exception& failure) {
    return std::string("the game failed: ") + failure.what();
  }
  return "";
}

// What the game was recorded as, up to where it stopped.
bool write_recording(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string text = headless::recorded();
  const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr && std::fclose(file) != 0) return complain(path + ": cannot be written", 1) == 0;
  if (!written) return complain(path + ": cannot be written", 1) == 0;
  return true;
}

IndexedPicture screen_picture() {
  IndexedPicture picture{cells::width, cells::height, {}};
  for (int y = 0; y < cells::height; ++y) {
    for (int x = 0; x < cells::width; ++x) picture.indices.push_back(headless::pixel(x, y));
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string wrong_option = parse_command_line(argc, argv, options);
  if (!wrong_option.empty()) return complain(wrong_option, 2);
  if (options.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::vector<ScriptedKey> keys;
  const std::string wrong_keys = parse_key_script(options.keys, keys);
  if (!wrong_keys.empty()) return complain("--keys: " + wrong_keys, 2);
  const std::string failure = play(options, keys);
  if (!failure.empty()) return complain(failure, 1);
  const std::string not_written = write_png(options.out, scaled(screen_picture(), options.scale));
  if (!not_written.empty()) return complain(not_written, 1);
  if (!options.record.empty() && !write_recording(options.record)) return 1;
  return 0;
}
