// A recording notes the screen wherever the game waits for a key and at its
// end. A key changed in the file makes its replay show another game: the
// replay parts at the first noted screen that differs, naming that line,
// where the same file without the notes (format version 1) replays the
// other game to its end. Played and replayed on the test front end.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/session.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void fresh_machine(double start) {
  // The status line remembers how wide it was last drawn, past
  // reset_state(): every run starts from the same width.
  reset_state();
  draw_status();
  headless::reset(start);
  reset_state();
}

// The title, the level, steps right, right and up, Escape answered N, a
// step left, then Escape and Y.
std::string recorded_game() {
  fresh_machine(5000);
  const double t = headless::now();
  const std::vector<std::pair<double, std::string>> keys = {{0.5, " "},
                                                            {1.0, " "},
                                                            {1.3, headless::right()},
                                                            {1.6, headless::right()},
                                                            {1.9, headless::up()},
                                                            {2.2, "\x1B"},
                                                            {2.7, "n"},
                                                            {3.0, headless::left()},
                                                            {3.3, "\x1B"},
                                                            {3.8, "y"}};
  for (const auto& [after, key] : keys) headless::type_at(t + after, key);
  headless::record();
  const std::string ending = headless::play_to_the_end(run_game);
  EXPECT_EQ(ending, "ended 0");
  return headless::recorded();
}

std::string replayed(const std::string& text) {
  fresh_machine(100);
  return headless::play_to_the_end([&text] {
    headless::replay(text);
    run_game();
  });
}

// The same game as format version 1 wrote it: no check lines.
std::string unchecked(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("check ", 0) != 0) lines.push_back(line);
  }
  lines[0] = "gulpquest recording 1";
  return text_of(lines);
}

TEST(CheckedRecording, ReplaysToItsEndAndSaysItWasChecked) {
  const std::string text = recorded_game();
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(lines[0], "gulpquest recording 2");
  // The title, the level, two questions, and the last screen.
  int checks = 0;
  for (const std::string& line : lines) checks += line.rfind("check ", 0) == 0;
  EXPECT_EQ(checks, 5);
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 6), "check ");

  EXPECT_EQ(replayed(text), "ended 0");
  EXPECT_TRUE(session::replay_checked());
  EXPECT_EQ(replayed(unchecked(text)), "ended 0");
  EXPECT_FALSE(session::replay_checked());
}

// Files from before check lines, made in a real terminal, replay as they
// did: to the game's end, or to where one was cut off.
TEST(UncheckedRecording, FromATerminalStillReplays) {
  const std::pair<const char*, const char*> files[] = {
      {"quit_after_a_bomb", "ended 0"},
      {"cut_off_in_play", "the recording ends at line 105, before its game did (it was cut off)"}};
  for (const auto& [name, ending] : files) {
    std::ifstream in(std::string(GULPQUEST_RECORDING_CORPUS) + "/" + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(text.rfind("gulpquest recording 1\n", 0), 0u) << name;
    EXPECT_EQ(replayed(text), ending) << name;
    EXPECT_FALSE(session::replay_checked());
  }
}

struct Edit {
  const char* name;
  const char* from;  // the nth line holding this key
  int nth;
  const char* to;
};

void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class EditedKey : public ::testing::TestWithParam<Edit> {};

TEST_P(EditedKey, PartsAtTheNextCheckWhereUncheckedItShowsAnotherGame) {
  std::vector<std::string> lines = lines_of(recorded_game());
  std::size_t at = 0;
  for (int seen = 0; at < lines.size(); ++at) {
    if (lines[at] == GetParam().from && ++seen == GetParam().nth) break;
  }
  ASSERT_LT(at, lines.size());
  lines[at] = GetParam().to;
  std::size_t check = at;
  while (lines[check].rfind("check ", 0) != 0) ++check;

  const std::string edited = text_of(lines);
  const std::string ending = replayed(edited);
  EXPECT_NE(ending.find(", line " + std::to_string(check + 1) + ": the screen is not the one recorded"),
            std::string::npos)
      << ending;
  EXPECT_EQ(replayed(unchecked(edited)), "ended 0");
}

// Each of these makes a game that an unchecked replay takes to its end.
INSTANTIATE_TEST_SUITE_P(Edits, EditedKey,
                         ::testing::Values(Edit{"the_key_that_begins_the_level_is_a_step", "%20", 2, "L"},
                                           Edit{"a_step_right_goes_up", "R", 1, "U"},
                                           Edit{"a_step_up_goes_down", "U", 1, "D"},
                                           Edit{"a_step_is_a_key_that_does_nothing", "R", 2, "'x"},
                                           Edit{"the_step_after_the_question_goes_right", "L", 1, "R"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line a replay that runs out names: the recording's last whole line.
struct Cut {
  const char* name;
  int whole_lines;   // kept from the recorded game
  const char* more;  // then these bytes, without a line end
  int line;
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class CutOff : public ::testing::TestWithParam<Cut> {};

TEST_P(CutOff, NamesTheLastWholeLine) {
  std::vector<std::string> lines = lines_of(recorded_game());
  lines.resize(static_cast<std::size_t>(GetParam().whole_lines));
  const std::string ending = replayed(text_of(lines) + GetParam().more);
  EXPECT_TRUE(headless::ran_out(ending)) << ending;
  EXPECT_EQ(ending,
            "the recording ends at line " + std::to_string(GetParam().line) + ", before its game did (it was cut off)");
}

INSTANTIATE_TEST_SUITE_P(Files, CutOff,
                         ::testing::Values(Cut{"only_its_header", 4, "", 4}, Cut{"in_play", 30, "", 30},
                                           Cut{"in_the_middle_of_a_line", 30, "+4", 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every clock reading the replay gives reaches the hook with the line that
// gave it: each clock step's line once, in order, ending with the moment
// the game ended.
TEST(ReplayReadings, ReachTheHookWithTheirLines) {
  const std::string text = recorded_game();
  const std::vector<std::string> lines = lines_of(text);
  std::vector<std::pair<int, std::int64_t>> readings;
  session::on_replay_reading(
      [&readings](int line, std::int64_t milliseconds) { readings.emplace_back(line, milliseconds); });
  EXPECT_EQ(replayed(text), "ended 0");
  session::on_replay_reading(nullptr);

  ASSERT_FALSE(readings.empty());
  std::vector<int> stepped;
  std::int64_t last = 0;
  int last_line = 0;
  for (const auto& [line, milliseconds] : readings) {
    ASSERT_GE(line, last_line);
    const std::string& step = lines[static_cast<std::size_t>(line - 1)];
    if (step[0] == '+') {
      stepped.push_back(line);
      EXPECT_EQ(milliseconds - last, std::stoll(step.substr(1))) << "line " << line;
    } else {
      EXPECT_GE(milliseconds, last) << "line " << line;  // foreseen: the same or past a rest
    }
    last = milliseconds;
    last_line = line;
  }
  std::vector<int> clock_steps;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i][0] == '+') clock_steps.push_back(static_cast<int>(i + 1));
  }
  EXPECT_EQ(stepped, clock_steps);
  EXPECT_EQ(readings.back().first, static_cast<int>(lines.size()) - 2);  // before the last check and the end
}

}  // namespace
