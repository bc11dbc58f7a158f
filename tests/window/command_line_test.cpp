// The command line as the game reads it: whatever the arguments hold, however
// long, empty or strange, they are joined by single blanks and "-W" anywhere
// in them, in either case, opens a window.
#include "screen/command_line.h"

#include <string>
#include <vector>

#include "game/flow.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

// The name also becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
struct CommandLine {
  const char* name;
  std::vector<std::string> arguments;  // after the program name
  bool windowed;
};

// Prints the name alone, as the arguments can run to megabytes.
void PrintTo(const CommandLine& line, std::ostream* out) { *out << line.name; }

// As the system hands them to main: the program name first, then a null.
void remember(const std::vector<std::string>& arguments) {
  // This vector owns the bytes argv points into, so it is filled completely before any pointer is
  // taken; growing it later could move the strings.
  std::vector<std::string> words{"gulpquest"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The null is not counted: for {"", "-W"} the count is 3 while argv holds 4 entries.
  argv.push_back(nullptr);
  set_argument_text(command_line::parse(static_cast<int>(words.size()), argv.data()).arguments);
}

// The text the game should hold. Empty arguments keep their blanks, so {"", "-W", ""} gives " -W "
// with a blank at each end.
std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) text += (i > 0 ? " " : "") + arguments[i];
  return text;
}

const std::string megabyte(1 << 20, 'a');

// marked is an index from 0 and must be below count; -1 marks none. The mark is lower case, so
// these cases cover that spelling too.
std::vector<std::string> many(int count, const std::string& word, int marked = -1) {
  std::vector<std::string> arguments(count, word);
  if (marked >= 0) arguments[marked] = "-w";
  return arguments;
}

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// testing::Test base beside GameTest's.
class Arguments : public GameTest, public ::testing::WithParamInterface<CommandLine> {};

TEST_P(Arguments, AreJoinedByBlanksAndSearchedForMinusW) {
  remember(GetParam().arguments);
  EXPECT_EQ(argument_text(), joined(GetParam().arguments));
  // The arguments are set before this call, since the title opens the screen in the mode they ask
  // for. No key is scripted, so the run ends as stopped.
  ASSERT_EQ(run_game_code(show_title).outcome, GameRun::stopped) << "the title waits for a key";
  EXPECT_TRUE(headless::screen_open());
  EXPECT_EQ(headless::windowed(), GetParam().windowed);
  EXPECT_EQ(headless::row_text(1).substr(0, 9), "Gulpquest");
}

// The near misses matter most: "-" and "W" join to "- W", which holds no "-W", and a stray byte
// between the two also breaks the match. The literal before "e" is split because e would extend
// the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, Arguments,
                         ::testing::Values(CommandLine{"none", {}, false}, CommandLine{"one_empty", {""}, false},
                                           CommandLine{"empty_around", {"", "-W", ""}, true},
                                           CommandLine{"megabyte", {megabyte}, false},
                                           CommandLine{"megabyte_then_w", {megabyte, "-W"}, true},
                                           CommandLine{"w_inside_a_megabyte", {megabyte + "-w" + megabyte}, true},
                                           CommandLine{"split_by_the_blank", {"-", "W"}, false},
                                           CommandLine{"many", many(100000, "x"), false},
                                           CommandLine{"many_with_w", many(100000, "x", 77777), true},
                                           CommandLine{"many_empty", many(100000, ""), false},
                                           CommandLine{"letters_of_utf8",
                                                       {"Gr\xC3\xB6\xC3\x9F"
                                                        "e",
                                                        "\xE6\x97\xA5\xE6\x9C\xAC"},
                                                       false},
                                           CommandLine{"utf8_then_w", {"\xC3\xA9-w\xE2\x82\xAC"}, true},
                                           CommandLine{"invalid_bytes", {"\xFF\xFE", "\xC3", "\x80\xBF"}, false},
                                           CommandLine{"w_among_invalid_bytes", {"\xFF-W\xFE"}, true},
                                           CommandLine{"byte_between", {"-\xFFW"}, false},
                                           CommandLine{"control_codes", {"\x01\x1B[2J", "\n\t\r\x7F"}, false},
                                           CommandLine{"w_among_control_codes", {"\x1B-w\n"}, true},
                                           CommandLine{"help_text_inside", {"x--helpx", "-W"}, true}),
                         [](const ::testing::TestParamInfo<CommandLine>& info) {
                           return std::string(info.param.name);
                         });

// find_text on the same kinds of text: the position from 1, 0 when absent.
TEST(FindText, FindsThePatternInAnyBytes) {
  // The pattern follows 1048576 letters, so it starts at position 1048577.
  EXPECT_EQ(find_text(megabyte + "-W", "-W"), (1 << 20) + 1);
  EXPECT_EQ(find_text(megabyte, "-W"), 0);
  EXPECT_EQ(find_text("", "-W"), 0);
  EXPECT_EQ(find_text("-", "-W"), 0);
  EXPECT_EQ(find_text("\xFF\xFE-W", "-W"), 3);
  // The length 3 is given because the leading zero byte would otherwise end the string at once.
  EXPECT_EQ(find_text(std::string("\0-W", 3), "-W"), 2);
  // Only a to z change; bytes above 7F stay as they are.
  EXPECT_EQ(upper_ascii("\xFF-w\xE9\x1B"), "\xFF-W\xE9\x1B");
}

}  // namespace
