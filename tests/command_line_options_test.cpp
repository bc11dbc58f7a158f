// The command line, read once: the recording options come out of it before
// the game sees it, file names and all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/command_line.h"

namespace {

// One case: the words typed and what parse should make of them. When error is set, the other
// expected fields are not looked at.
struct CommandLine {
  std::vector<std::string> words;  // after the program's name
  std::string record;
  std::string replay;
  bool force;
  std::string rest;   // what the game is left with, joined by blanks
  std::string error;  // part of the message, or ""
};

// Found by GoogleTest through the argument's type, so a failing case is named by its words and not
// by a dump of bytes.
void PrintTo(const CommandLine& line, std::ostream* out) {
  for (const std::string& word : line.words) *out << word << ' ';
}

class RecordingOptions : public ::testing::TestWithParam<CommandLine> {};

TEST_P(RecordingOptions, AreTakenOutOfTheGamesCommandLine) {
  const CommandLine& line = GetParam();
  std::vector<std::string> words = {"gulpquest"};
  words.insert(words.end(), line.words.begin(), line.words.end());
  // The pointers lead into the strings of words, so they are gathered only once words has stopped
  // growing: a later push could move the strings and leave argv dangling.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const command_line::Options options = command_line::parse(static_cast<int>(argv.size()), argv.data());
  // Only a part of the message is compared, so its wording may grow around that part. A refused
  // line says nothing about the remaining options, hence the early return.
  if (!line.error.empty()) {
    EXPECT_NE(options.error.find(line.error), std::string::npos) << options.error;
    return;
  }
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.record, line.record);
  EXPECT_EQ(options.replay, line.replay);
  EXPECT_EQ(options.force, line.force);
  EXPECT_EQ(options.arguments, line.rest);
}

// The word after --record or --replay is its file name even when it looks like an option:
// "--replay --terminal -W" replays "--terminal" and leaves "-W".
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordingOptions,
    ::testing::Values(CommandLine{{"-W"}, "", "", false, "-W", ""},
                      CommandLine{{"--record", "my-w-game.txt"}, "my-w-game.txt", "", false, "", ""},
                      CommandLine{{"--terminal", "--record=-W.txt", "--force"}, "-W.txt", "", true, "--terminal", ""},
                      CommandLine{{"--replay", "--terminal", "-W"}, "", "--terminal", false, "-W", ""},
                      CommandLine{{"-W", "--replay", "a b.txt", "x"}, "", "a b.txt", false, "-W x", ""},
                      CommandLine{{"--record"}, "", "", false, "", "--record needs a file name"},
                      CommandLine{{"--replay="}, "", "", false, "", "--replay needs a file name"},
                      CommandLine{{"--record", ""}, "", "", false, "", "--record needs a file name"},
                      CommandLine{{"--record", "a", "--record", "b"}, "", "", false, "", "given twice"},
                      CommandLine{{"--record", "a", "--replay", "b"}, "", "", false, "", "do not go together"},
                      CommandLine{{"--force", "-W"}, "", "", false, "", "--force goes only with --record"}));

}  // namespace
