/*
 * Turns the words of argv into command_line::Options plus one line of text for the game, and
 * prints the help, the version or the reason for refusing to start. parse walks the words once:
 * helpers take the options that carry a value and may step the index past it, and the words left
 * over are joined into options.arguments, with a day or a seed written in resolved form. A mistake
 * is noted in options.error instead of ending the walk, and options that exclude each other are
 * compared after the last word, as they may come in any order. parse does not hand the text to the
 * game: set_argument_text keeps it and picks the layouts' source from it.
 */
#include "screen/command_line.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "screen/daily.h"
#include "screen/screen.h"
#include "screen/start_failure.h"
#include "screen/version.h"

namespace {

// Written by set_argument_text and handed out by argument_text. Nothing locks it, so it must not
// be set while another thread reads it.
std::string arguments;

// The usage, as this build plays: with the terminal, or (Windows) without.
#ifndef GULPQUEST_NO_TERMINAL
constexpr const char* usage_line =
    "Usage: gulpquest [-W] [--terminal] [--record FILE [--force] | --replay FILE]\n"
    "                 [--daily[=N] | --seed=S]\n"
    "                 [--witness URL (--player NAME | --key FILE)]\n";
// Goes on in the middle of a sentence: usage() puts it right after "keep clear of the", so it must
// begin with the end of that sentence and finish with a line break.
constexpr const char* where_it_plays =
    "monsters. Runs full screen unless -W asks for a window; in the terminal\n"
    "with --terminal, or when there is no display to open a window on.\n"
    "The terminal plays in any locale; where it cannot show the game's glyphs\n"
    "(the C locale) it draws lines for the frame, @ for Pelto, % for food\n"
    "and M for a monster.\n";
// Printed after a key that works only in a window, and also used by usage() as a flag: a first
// character other than the terminating zero brings in the other "window only" notes.
constexpr const char* window_only = " (window only)";
constexpr const char* terminal_option = "  --terminal         play in the terminal\n";
constexpr const char* replay_where = "with -W in a window, or\n                     --terminal";
// Lets parse test for the terminal with an ordinary if, so that both builds compile the same
// parsing code and differ only in these constants.
constexpr bool has_terminal = true;
#else
constexpr const char* usage_line =
    "Usage: gulpquest [-W] [--record FILE [--force] | --replay FILE]\n"
    "                 [--daily[=N] | --seed=S]\n";
constexpr const char* where_it_plays = "monsters. Runs full screen unless -W asks for a window.\n";
constexpr const char* window_only = "";
constexpr const char* terminal_option = "";
constexpr bool has_terminal = false;
constexpr const char* replay_where = "with -W in a\n                     window";
#endif

// Witnessed play needs Boost.Beast, which the Windows build goes without.
#ifndef _WIN32
constexpr const char* witness_options =
    "  --witness URL      stream the game, as it is played, to the Gulpquest server\n"
    "                     at URL (http://HOST:PORT), which ranks it on its\n"
    "                     witnessed board; this build has no TLS, so reach an\n"
    "                     https:// server through a local proxy\n"
    "  --player NAME      the name the server knows you by, with --witness: taken\n"
    "                     the first time, its key kept in\n"
    "                     $XDG_CONFIG_HOME/gulpquest/ (~/.config/gulpquest/);\n"
    "                     the key is the only proof of the name\n"
    "  --key FILE         with --witness: play with the key FILE holds (the key\n"
    "                     alone, or a kept keys file copied from another device),\n"
    "                     or standard input's with --key -; the server says whose\n"
    "                     it is, and it is kept as above\n";
constexpr const char* replay_url =
    "  --replay URL       watch a run straight from a Gulpquest server's board:\n"
    "                     http://HOST:PORT/runs/ID (no TLS in this build)\n";
#else
constexpr const char* witness_options = "";
constexpr const char* replay_url = "";
#endif

// Joins the constants chosen above with the text common to every build. The pieces supply their
// own line breaks, so one that is empty in some build leaves no gap.
std::string usage() {
  // The first operand has to be a std::string: two plain character pointers cannot be added, and
  // every + after it builds on that string.
  return std::string(usage_line) +
         "\n"
         "Guide Pelto round the playfield, eat all the food and keep clear of the\n" +
         where_it_plays +
         "\n"
         "Keys:\n"
         "  arrow keys         move Pelto\n"
         "  B                  arm a bomb; it drops on the cell Pelto leaves next\n"
         "  Escape             quit (answer Y), or keep playing (answer N); the\n"
         "                     window's close button and Alt+F4 ask nothing and\n"
         "                     do not end the game: only Escape quits\n"
         "  Alt+Enter, F11     switch between window and full screen" +
         window_only +
         "\n"
         "  Alt+A              switch between square pixels and the 4:3 shape" +
         (window_only[0] != '\0' ? "\n                     (window only)" : "") +
         "\n"
         "\n"
         "Game controllers (" +
         (window_only[0] != '\0' ? "window only; " : "") +
         "plug them in at any time, several at once):\n"
         "  D-pad, left stick  the arrow keys\n"
         "  A (Cross)          B, a bomb\n"
         "  Y (Triangle)       Y          B (Circle)   N\n"
         "  Start              Escape     Back         nothing\n"
         "  other buttons      a key that only leaves a screen that waits for one\n"
         "                     (triggers too)\n"
         "\n"
         "Options:\n"
         "  -W                 play in a window\n" +
         terminal_option +
         "  --record FILE      play as usual and record the game in FILE, to watch it\n"
         "                     again or to send with a bug report\n"
         "  --force            let --record write over a FILE that exists\n"
         "  --daily[=N]        lay out every level as for every player of today\n"
         "                     (UTC), or of day N (days since 1970-01-01), instead\n"
         "                     of by the clock; a recording replays its day\n"
         "  --seed=S           lay out every level from the seed S (a whole number\n"
         "                     from 0 to 2^53 - 1) instead of by the clock, as\n"
         "                     every player of S gets them; a recording replays it\n"
         "  --replay FILE      watch a recorded game (" +
         replay_where +
         "): Space pauses, + and - double and halve the\n"
         "                     speed, . goes on to the next change while paused,\n"
         "                     ] and [ go to the next and previous level, digits\n"
         "                     then Enter to level N, Escape ends\n" +
         replay_url + witness_options +
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Scores: a scoreboard server (gulpquest-server) ranks what a replay of a\n"
         "recording proves. Record a game with --record, then send the file with\n"
         "the form on the board's page (/scores) or with curl:\n"
         "  curl -H \"Authorization: Bearer TOKEN\" --data-binary @game.rec \\\n"
         "    http://HOST:PORT/api/v1/runs\n";
}

// "--name VALUE" or "--name=VALUE"; true when argv[i] is the option.
bool take_value(int argc, char** argv, int& i, std::string_view name, std::string_view what, std::string& file,
                std::string& error) {
  // With name "record", "--record g.rec" and "--record=g.rec" both give "g.rec". "--records"
  // matches neither form, since the name must end the word or be followed by "=", and is left for
  // parse to judge.
  const std::string_view word = argv[i];
  const std::string long_name = "--" + std::string(name);
  std::string value;
  if (word == long_name) {
    // The index stays put here, so an empty word after the option is read by parse as a word of
    // its own. The result is still true, because the option itself has been recognised.
    if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
      error = long_name + " needs " + std::string(what);
      return true;
    }
    // Moves the caller's index on to the value, so that parse's loop does not read it again as a
    // word. The value is taken whatever it looks like: in "--record --force" the file is named
    // "--force".
    value = argv[++i];
  } else if (word.substr(0, long_name.size() + 1) == long_name + "=") {
    value = word.substr(long_name.size() + 1);
    if (value.empty()) error = long_name + " needs " + std::string(what);
  } else {
    return false;
  }
  // A file that is already set means the option came before. An earlier error is kept, as the
  // first one found is the more useful to report.
  if (!file.empty() && error.empty()) error = long_name + " is given twice";
  file = value;
  return true;
}

// "--daily" or "--daily=N"; true when `word` is the option. The game is
// given the day it names, resolved.
bool take_daily(std::string_view word, command_line::Options& options, std::string& resolved) {
  constexpr std::string_view name = "--daily";
  // The name must end the word or be followed by "=": "--daily" and "--daily=5" pass, "--dailyx"
  // does not.
  if (!word.starts_with(name) || (word.size() > name.size() && word[name.size()] != '=')) return false;
  // A bare "--daily" keeps today's day; a day given after "=" replaces it, and is left without a
  // value when it cannot be parsed.
  std::optional<std::int64_t> day = daily::today();
  if (word.size() > name.size()) day = daily::parse_day(word.substr(name.size() + 1));
  // Filled in before the checks, so that the caller has a word to append on every path that
  // returns true. A day that cannot be parsed stands as 0, with an error set beside it.
  resolved = "--daily=" + std::to_string(day.value_or(0));
  if (!options.error.empty()) return true;
  if (!day) {
    // Only the first 24 characters of the word are quoted, which keeps the message short however
    // long the word is: the 8 of "--daily=" and up to 16 of the value.
    options.error = std::string(word.substr(0, 24)) + ": the day must be a whole number from 0 to " +
                    std::to_string(daily::last_day) + " (days since 1970-01-01)";
    options.status = 2;
  } else if (options.daily) {
    options.error = "--daily is given twice";
    options.status = 2;
  }
  options.daily = true;
  return true;
}

// "--seed=S" or "--seed S"; true when argv[i] is the option. The game is
// given "--seed=S", one word, as a recording holds it.
bool take_seed(int argc, char** argv, int& i, command_line::Options& options, std::string& resolved) {
  constexpr std::string_view name = "--seed";
  const std::string_view word = argv[i];
  // As with --daily, only the bare name or the name and "=" will do. The value may also be the
  // next word, which is why this helper needs the index and not just the word.
  if (!word.starts_with(name) || (word.size() > name.size() && word[name.size()] != '=')) return false;
  std::string_view value;
  if (word.size() > name.size()) {
    value = word.substr(name.size() + 1);
  } else if (i + 1 < argc) {
    // Takes the next word without looking at it and moves the caller's index past it. When
    // "--seed" is the last word, value stays empty and is parsed as it is.
    value = argv[++i];
  }
  const std::optional<std::int64_t> seed = daily::parse_seed(value);
  // Both spellings come out as one word, so "--seed 7" and "--seed=7" give the game the same text.
  resolved = "--seed=" + std::to_string(seed.value_or(0));
  if (!options.error.empty()) return true;
  if (!seed) {
    options.error = "--seed=" + std::string(value.substr(0, 24)) + ": the seed must be a whole number from 0 to " +
                    std::to_string(daily::last_seed);
    options.status = 2;
  } else if (options.seeded) {
    options.error = "--seed is given twice";
    options.status = 2;
  }
  options.seeded = true;
  return true;
}

// take_value with the wording for a file, so that a missing value is reported as "--record needs a
// file name".
bool take_file(int argc, char** argv, int& i, std::string_view name, std::string& file, std::string& error) {
  return take_value(argc, argv, i, name, "a file name", file, error);
}

// Checks the options for witnessed play against each other and returns the first objection, or an
// empty string. Either --player or --key is enough to go with --witness, and both together pass
// too.
std::string witness_errors(const command_line::Options& options) {
  const bool who = !options.player.empty() || !options.key.empty();
  // The two sides are equal exactly when one half is missing: no URL but a player or key (true and
  // true), or a URL with neither (false and false).
  if (options.witness.empty() == who) return "--witness and --player NAME (or --key FILE) go together";
  // Past the test above, no URL means no player or key either, so there is nothing more to check;
  // from here on --witness is given.
  if (options.witness.empty()) return "";
  if (!options.replay.empty()) return "--witness and --replay do not go together";
  if (options.seeded) return "--seed does not go with --witness: the server hands out the seed";
  const std::string_view url = options.witness;
  // Tested ahead of the general check below, which would refuse these too, so that the message can
  // name the way round: a local proxy.
  if (url.starts_with("https://") || url.starts_with("wss://")) {
    return "--witness takes http:// or ws:// only: this build has no TLS (put a local proxy in front of an "
           "https:// server)";
  }
  if (!url.starts_with("http://") && !url.starts_with("ws://")) return "--witness needs a URL: http://HOST:PORT";
  return "";
}

// Returns the one error to report. An error found while reading the words comes first, so parse
// can assign the result back to options.error without losing it; only then are the combinations
// tried, in this order.
std::string errors_of(const command_line::Options& options) {
  if (!options.error.empty()) return options.error;
  if (!options.record.empty() && !options.replay.empty()) return "--record and --replay do not go together";
  if (options.force && options.record.empty()) return "--force goes only with --record";
  if (options.daily && !options.replay.empty()) return "--daily does not go with --replay: a replay plays its own day";
  if (options.seeded && !options.replay.empty()) {
    return "--seed does not go with --replay: a replay plays its own seed";
  }
  return witness_errors(options);
}

// A word of "--" and more is an option, and a misspelt one must not pass
// for the game's text; one that holds "-W" in either case asks the game for
// a window, as any word of its text does.
bool unknown_option(std::string_view word) {
  // "--" alone is no option and passes into the game's text. Options that take_value or the
  // --force test consume never get this far, so they are missing from the list below; a new option
  // that parse leaves in the text must be added to it.
  if (word.size() <= 2 || word.substr(0, 2) != "--") return false;
  // "--window" passes because "-w" begins at its second dash, while "--full" holds neither form
  // and goes on to the checks below.
  if (word.find("-W") != std::string_view::npos || word.find("-w") != std::string_view::npos) return false;
  if (word == "--daily" || word.starts_with("--daily=")) return false;
  if (word == "--seed" || word.starts_with("--seed=")) return false;
  return word != "--help" && word != "--version" && word != "--terminal";
}

}  // namespace

namespace command_line {

// Reads every word even after an error, and always returns the options; the caller has to look at
// error. For "-W --seed 7 --record g.rec" the arguments become "-W --seed=7" and record becomes
// "g.rec".
Options parse(int argc, char** argv) {
  Options options;
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    if (take_file(argc, argv, i, "record", options.record, options.error)) continue;
    if (take_file(argc, argv, i, "replay", options.replay, options.error)) continue;
    if (take_value(argc, argv, i, "witness", "a URL", options.witness, options.error)) continue;
    if (take_value(argc, argv, i, "player", "a name", options.player, options.error)) continue;
    if (take_value(argc, argv, i, "key", "a file name, or - for standard input", options.key, options.error)) {
      continue;
    }
    const std::string_view word = argv[i];
    if (word == "--force") {
      options.force = true;
      continue;
    }
    // Tested before take_daily and take_seed see the word, which is why unknown_option lets their
    // names through. The word is still appended to the arguments below.
    if (unknown_option(word) && options.error.empty()) {
      options.error = "unknown option " + std::string(word);
      options.usage_error = true;
    }
    // Each of the two is set only while the other is not, so the one that comes first wins and
    // print_info finds at most one of them.
    if (word == "--help" && !options.version) options.help = true;
    if (word == "--version" && !options.help) options.version = true;
    if (word == "--terminal") options.terminal = true;
    // Windows: the window is the build's only front end, and says so.
    if (word == "--terminal" && !has_terminal && options.error.empty()) {
      options.error = "this build has no terminal front end";
    }
    std::string resolved;
    // The blank depends on first and not on the text being empty, because the first word can
    // itself be empty and still has to be parted from the second.
    if (!first) options.arguments += ' ';
    // take_seed runs only when take_daily has declined the word. It may move i on to the seed, but
    // word still views the option, and resolved is what gets appended in that case.
    const bool resolves = take_daily(word, options, resolved) || take_seed(argc, argv, i, options, resolved);
    options.arguments += resolves ? std::string_view(resolved) : word;
    first = false;
  }
  // Waits for the end of the loop, as either option may come first. It sets status 2, as a bad day
  // or seed does, while the combinations refused by errors_of leave status at its default of 1.
  if (options.daily && options.seeded && options.error.empty()) {
    options.error = "--seed and --daily do not go together: a daily game is seeded from its day";
    options.status = 2;
  }
  options.error = errors_of(options);
  return options;
}

// A bad day or seed also ends with 2, by way of options.status, but without the usage line, since
// the option itself was a known one.
int refuse(const Options& options) {
  report_start_failure("gulpquest: " + options.error);
  if (!options.usage_error) return options.status;
  std::fprintf(stderr, "%s", usage_line);
  return 2;
}

// usage() ends with its own line break, so fputs adds none, while puts supplies the one after the
// version. GULPQUEST_VERSION must be a string literal for the two texts to join.
bool print_info(const Options& options) {
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
  } else if (options.version) {
    std::puts("gulpquest " GULPQUEST_VERSION);
  } else {
    return false;
  }
  // Standard output to a pipe or a file is normally held in a buffer; flushing sends the text on
  // at once, however the program goes on to end.
  std::fflush(stdout);
  return true;
}

}  // namespace command_line

// Stores the text and then sets the layouts' source from that same text, so the two cannot
// disagree. Text with a resolved "--daily=N" or "--seed=S", as parse writes it, is what
// daily::source_in reads here.
void set_argument_text(const std::string& text) {
  arguments = text;
  daily::play(daily::source_in(text));
}

// Returns a copy, so text a caller already holds does not change when set_argument_text is called
// again.
std::string argument_text() { return arguments; }
