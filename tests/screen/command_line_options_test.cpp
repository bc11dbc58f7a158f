// The command line, read once: the recording options come out of it before
// the game sees it, file names and all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/command_line.h"
#include "screen/daily.h"

namespace {

// Runs tables of command lines through the parser and compares what comes out: the recording
// options, the words left for the game, or part of an error message. Each row goes through
// parsed(), and a row that names an error is checked for its refusal alone, since nothing else in
// the result matters then. Rows for --daily and --seed share one row type, which adds the exit
// status. The last tests go the other way: they read a day or seed back out of a command string,
// as a replay must, and check that the two kinds give different layout seeds.
struct CommandLine {
  std::vector<std::string> words;  // after the program's name
  std::string record;
  std::string replay;
  bool force;
  std::string rest;   // what the game is left with, joined by blanks
  // A row with a text here is checked for nothing else, so its other expected values are only
  // fillers.
  std::string error;  // part of the message, or ""
};

// The program's command line: its name, then the words.
command_line::Options parsed(const std::vector<std::string>& line) {
  std::vector<std::string> words = {"gulpquest"};
  words.insert(words.end(), line.begin(), line.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, so that vector must be complete before this loop: a later
  // insertion could move the strings. They die with this function too, so the options returned
  // must not point into them.
  for (std::string& word : words) argv.push_back(word.data());
  return command_line::parse(static_cast<int>(argv.size()), argv.data());
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLine. Without it a failing row would be shown as raw bytes instead of its words.
void PrintTo(const CommandLine& line, std::ostream* out) {
  for (const std::string& word : line.words) *out << word << ' ';
}

class RecordingOptions : public ::testing::TestWithParam<CommandLine> {};

TEST_P(RecordingOptions, AreTakenOutOfTheGamesCommandLine) {
  const CommandLine& line = GetParam();
  const command_line::Options options = parsed(line.words);
  if (!line.error.empty()) {
    // Looks for a part of the message, so its wording may change around that part; the whole
    // message is printed when the part is missing.
    EXPECT_NE(options.error.find(line.error), std::string::npos) << options.error;
    return;
  }
  // An accepted line must leave no message at all, which also catches a row refused by mistake
  // before its fields are compared.
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.record, line.record);
  EXPECT_EQ(options.replay, line.replay);
  EXPECT_EQ(options.force, line.force);
  EXPECT_EQ(options.arguments, line.rest);
}

// An option's value is the next word, whatever it looks like: "--replay --terminal -W" replays a
// file called "--terminal" and leaves the game "-W". In "--terminal --record=-W.txt --force" the
// file name goes with its option, so the game gets "--terminal" alone and its "-W" asks for no
// window. An empty name, as "--replay=" or as an empty word, is refused like a missing one.
// Misspelt options beginning with two dashes are refused, but the words after a bare "--" pass
// through.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordingOptions,
    ::testing::Values(
        CommandLine{{"-W"}, "", "", false, "-W", ""},
        CommandLine{{"--record", "my-w-game.txt"}, "my-w-game.txt", "", false, "", ""},
        CommandLine{{"--terminal", "--record=-W.txt", "--force"}, "-W.txt", "", true, "--terminal", ""},
        CommandLine{{"--replay", "--terminal", "-W"}, "", "--terminal", false, "-W", ""},
        CommandLine{{"-W", "--replay", "a b.txt", "x"}, "", "a b.txt", false, "-W x", ""},
        CommandLine{{"--record"}, "", "", false, "", "--record needs a file name"},
        CommandLine{{"--replay="}, "", "", false, "", "--replay needs a file name"},
        CommandLine{{"--record", ""}, "", "", false, "", "--record needs a file name"},
        CommandLine{{"--record", "a", "--record", "b"}, "", "", false, "", "given twice"},
        CommandLine{{"--record", "a", "--replay", "b"}, "", "", false, "", "do not go together"},
        CommandLine{{"--force", "-W"}, "", "", false, "", "--force goes only with --record"},
        CommandLine{{"--recrod", "game.txt"}, "", "", false, "", "unknown option --recrod"},
        CommandLine{{"-W", "--termnal"}, "", "", false, "", "unknown option --termnal"},
        // A word holding "-W" in either case asks the game for a window.
        CommandLine{{"--window", "--Wide"}, "", "", false, "--window --Wide", ""},
        CommandLine{{"--", "-x", "word"}, "", "", false, "-- -x word", ""},
        // The server's URL and the player's name never reach the game either.
        CommandLine{
            {"--witness", "http://127.0.0.1:8080", "--player", "-W", "--terminal"}, "", "", false, "--terminal", ""},
        CommandLine{{"--witness=ws://h:1", "--player=p", "--record", "g"}, "g", "", false, "", ""},
        CommandLine{{"--witness", "https://h:443", "--player", "p"}, "", "", false, "", "no TLS"},
        CommandLine{{"--witness", "h:8080", "--player", "p"}, "", "", false, "", "needs a URL"},
        CommandLine{{"--witness", "http://h:1"}, "", "", false, "", "go together"},
        CommandLine{{"--player", "p"}, "", "", false, "", "go together"},
        CommandLine{{"--key", "-"}, "", "", false, "", "go together"},
        CommandLine{{"--witness", "http://h:1", "--key", "-", "-W"}, "", "", false, "-W", ""},
        CommandLine{{"--witness", "http://h:1", "--key"}, "", "", false, "", "--key needs a file name"},
        CommandLine{{"--witness", "http://h:1", "--player", "p", "--seed=5"}, "", "", false, "", "hands out the seed"},
        CommandLine{{"--player"}, "", "", false, "", "--player needs a name"},
        CommandLine{
            {"--witness", "http://h:1", "--player", "p", "--replay", "g"}, "", "", false, "", "do not go together"}));

// --daily is the game's own option: it reaches the game as the day it
// plays, so that the recording, which holds the game's command line,
// replays that day on any later one. TODAY stands for today's day.
struct DailyLine {
  std::vector<std::string> words;
  // In the --daily table this may hold TODAY, which with_today() fills in; the --seed table is
  // compared as it stands.
  std::string rest;
  std::string error;  // part of the message, or ""
  // In these tables 2 goes with a bad value, a repeat or --seed beside --daily, and 1 with
  // --replay. Accepted rows hold 0, which is not compared.
  int status;         // the program's status for the error
};

void PrintTo(const DailyLine& line, std::ostream* out) {
  for (const std::string& word : line.words) *out << word << ' ';
}

// Fills in the first TODAY only, so "-W --daily=TODAY" gets today's number after the equals sign.
// A text without it, such as "--daily=20447", comes back unchanged.
std::string with_today(std::string text) {
  const std::size_t at = text.find("TODAY");
  return at == std::string::npos ? text : text.replace(at, 5, std::to_string(daily::today()));
}

class DailyOption : public ::testing::TestWithParam<DailyLine> {};

TEST_P(DailyOption, ReachesTheGameAsTheDayItPlays) {
  const DailyLine& line = GetParam();
  const command_line::Options options = parsed(line.words);
  if (!line.error.empty()) {
    EXPECT_NE(options.error.find(line.error), std::string::npos) << options.error;
    EXPECT_EQ(options.status, line.status);
    return;
  }
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.arguments, with_today(line.rest));
  // Set for "--daily=20447" as well as for the bare option: it says that a day is played, not that
  // the day is today's.
  EXPECT_TRUE(options.daily);
}

// Shared by the rows for an empty, signed, too large or otherwise malformed day, which must all
// get the same message.
const char* const bad_day = "the day must be a whole number from 0 to 2932896";

// Both ends of the range are tried from either side: 0 and 2932896 pass, -1 and 2932897 do not.
// The twenty nines overflow 64 bits and must be refused rather than wrap round to some valid day.
// In "-W --daily --record d.txt" the recording pair goes and the day takes the place of the bare
// option, so the game's words keep their order.
INSTANTIATE_TEST_SUITE_P(
    Lines, DailyOption,
    ::testing::Values(DailyLine{{"--daily"}, "--daily=TODAY", "", 0},
                      DailyLine{{"-W", "--daily", "--record", "d.txt"}, "-W --daily=TODAY", "", 0},
                      DailyLine{{"--terminal", "--daily=20447"}, "--terminal --daily=20447", "", 0},
                      DailyLine{{"--daily=0"}, "--daily=0", "", 0},
                      DailyLine{{"--daily=2932896"}, "--daily=2932896", "", 0}, DailyLine{{"--daily="}, "", bad_day, 2},
                      DailyLine{{"--daily=-1"}, "", bad_day, 2}, DailyLine{{"--daily=+5"}, "", bad_day, 2},
                      DailyLine{{"--daily=2932897"}, "", bad_day, 2},
                      DailyLine{{"--daily=99999999999999999999"}, "", bad_day, 2},
                      DailyLine{{"--daily=1e3"}, "", bad_day, 2}, DailyLine{{"--daily=5 "}, "", bad_day, 2},
                      DailyLine{{"--daily=5", "--daily"}, "", "--daily is given twice", 2},
                      DailyLine{{"--daily", "--replay", "a.txt"}, "", "does not go with --replay", 1}));

// --seed is the game's own option too: it reaches the game as one word,
// "--seed=S", which a recording holds, and it refuses what --daily refuses.
class SeedOption : public ::testing::TestWithParam<DailyLine> {};

TEST_P(SeedOption, ReachesTheGameAsOneWord) {
  const DailyLine& line = GetParam();
  const command_line::Options options = parsed(line.words);
  if (!line.error.empty()) {
    EXPECT_NE(options.error.find(line.error), std::string::npos) << options.error;
    EXPECT_EQ(options.status, line.status);
    return;
  }
  // No TODAY is filled in here: a seed is always written out, so the expected words are exact.
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.arguments, line.rest);
  EXPECT_TRUE(options.seeded);
}

const char* const bad_seed = "the seed must be a whole number from 0 to 9007199254740991";

// Unlike --daily, a bare --seed has no default and gets the message for a bad number. Given as two
// words, "--seed 4294967296" reaches the game joined by an equals sign. That number needs 33 bits,
// so a seed squeezed into 32 would come out as 0 and fail the row.
INSTANTIATE_TEST_SUITE_P(
    Lines, SeedOption,
    ::testing::Values(DailyLine{{"--seed=0"}, "--seed=0", "", 0},
                      DailyLine{{"-W", "--seed", "4294967296", "--record", "s.txt"}, "-W --seed=4294967296", "", 0},
                      DailyLine{{"--seed=9007199254740991", "--terminal"}, "--seed=9007199254740991 --terminal", "", 0},
                      DailyLine{{"--seed=9007199254740992"}, "", bad_seed, 2},
                      DailyLine{{"--seed=-1"}, "", bad_seed, 2}, DailyLine{{"--seed=1.5"}, "", bad_seed, 2},
                      DailyLine{{"--seed=1e9"}, "", bad_seed, 2}, DailyLine{{"--seed="}, "", bad_seed, 2},
                      DailyLine{{"--seed"}, "", bad_seed, 2},
                      DailyLine{{"--seed=99999999999999999999999"}, "", bad_seed, 2},
                      DailyLine{{"--seed=1", "--seed=2"}, "", "--seed is given twice", 2},
                      DailyLine{{"--seed=1", "--daily"}, "", "--seed and --daily do not go together", 2},
                      DailyLine{{"--daily=3", "--seed=1"}, "", "--seed and --daily do not go together", 2},
                      DailyLine{{"--seed=1", "--replay", "a.txt"}, "", "does not go with --replay", 1}));

// What a recording's command says of its day.
TEST(DailyDay, IsTheLastDailyWordOfTheCommand) {
  EXPECT_EQ(daily::day_in("--terminal --daily=20447"), 20447);
  // The later word wins, so a reader must not stop at the first match.
  EXPECT_EQ(daily::day_in("--daily=3 -W --daily=4"), 4);
  // No day is nullopt and not 0, because 0 is a day that can be played.
  EXPECT_EQ(daily::day_in("-W"), std::nullopt);
  EXPECT_EQ(daily::day_in("--daily"), std::nullopt) << "a recording holds the day, never the bare option";
  // The option counts only at the start of a word.
  EXPECT_EQ(daily::day_in("x--daily=5"), std::nullopt);
}

// And of its seed: a day, else a seed, else the clock.
TEST(DailyDay, TheCommandNamesWhatSeedsItsLayouts) {
  using Kind = daily::Source::Kind;
  EXPECT_EQ(daily::seed_in("-W --seed=4294967296"), 4294967296);
  EXPECT_EQ(daily::seed_in("--seed"), std::nullopt);
  EXPECT_EQ(daily::source_in("--terminal --seed=7"), (daily::Source{Kind::seed, 7}));
  EXPECT_EQ(daily::source_in("--daily=7"), (daily::Source{Kind::day, 7}));
  // One past the largest seed is treated as if no seed were named, giving the same default source
  // as "-W" below.
  EXPECT_EQ(daily::source_in("--seed=9007199254740992"), daily::Source{});
  EXPECT_EQ(daily::source_in("-W"), daily::Source{});
}

// A seed's layouts are never a day's, whichever number both hold.
TEST(DailyDay, ASeedNeverLaysOutAsTheDayOfItsNumber) {
  using Kind = daily::Source::Kind;
  // Number, level and layout count are the same on both sides, so only the kind can tell the seeds
  // apart. The loops compare 4 x 3 x 3 = 36 pairs, with both ends of the day range among them.
  for (const std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{20447}, daily::last_day}) {
    for (const std::int32_t level : {1, 2, 30}) {
      for (const std::int64_t layouts : {0, 1, 5}) {
        EXPECT_NE(daily::seed({Kind::seed, n}, level, layouts), daily::seed({Kind::day, n}, level, layouts))
            << n << " " << level << " " << layouts;
      }
    }
  }
}

}  // namespace
