// A headless replay passes over the frames that change nothing but the
// frame loop's clocks (session::FrameLoop): every recording must replay to
// the same end, screen, state, clock phases, readings and random draws as
// it does frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/state.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/session.h"
#include "screen/screen.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A real game of level 1 in which every monster was bombed while food is
// left, ending in a count of 1000000000 foreseen answers: idle for some
// ten million hours.
std::string idle_game() { return read_file(GULPQUEST_IDLE_RECORDING); }

// Everything a replay leaves behind that the game or the prover can see.
struct Outcome {
  std::string ending;
  std::uint32_t screen = 0;
  std::vector<std::string> rows;
  std::string state;
  std::vector<double> draws;                 // the generator's next values
  std::map<int, std::int64_t> last_reading;  // at each line, as the prover notes the clock
  std::int64_t key_reads = 0;
};

std::string state_text() {
  std::ostringstream out;
  out.precision(17);
  out << player_x << ' ' << player_y << ' ' << lives << ' ' << score << ' ' << level << ' ' << level_over << ' '
      << bombs_left << ' ' << bomb_armed << ' ' << blast_radius << ' ' << fuse_seconds << ' ' << monsters_killed << ' '
      << food_eaten << ' ' << long_life_used << " clocks " << monster_clock << ' ' << bomb_clock;
  for (const Monster& monster : monsters) out << " m" << monster.x << ',' << monster.y << ',' << monster.dead;
  for (const FoodItem& item : food) out << " f" << item.x << ',' << item.y << ',' << item.eaten;
  for (std::int32_t i = 1; i <= bombs.last(); ++i)
    out << " b" << bombs[i].x << ',' << bombs[i].y << ',' << bombs[i].fuse;
  return out.str();
}

Outcome replayed(const std::string& text, headless::Frames frames) {
  headless::reset();
  reset_state();
  seed_random(1);  // a file refused before the game seeds leaves it as it was
  Outcome outcome;
  session::on_replay_reading([&](int line, std::int64_t ms) { outcome.last_reading[line] = ms; });
  headless::on_read_key([&] { ++outcome.key_reads; });
  outcome.ending = headless::play_to_the_end([&] {
    headless::replay(text, frames);
    run_game();
  });
  headless::on_read_key(nullptr);
  session::on_replay_reading(nullptr);
  outcome.screen = cells::hash();
  for (int row = 1; row <= 25; ++row) outcome.rows.push_back(headless::row_text(row));
  outcome.state = state_text();
  for (int i = 0; i < 8; ++i) outcome.draws.push_back(random_unit());
  return outcome;
}

void expect_alike(const std::string& text, const std::string& name) {
  SCOPED_TRACE(name);
  const Outcome every = replayed(text, headless::Frames::every_one);
  const Outcome passed = replayed(text, headless::Frames::passed_when_idle);
  EXPECT_EQ(passed.ending, every.ending);
  EXPECT_EQ(passed.screen, every.screen);
  EXPECT_EQ(passed.rows, every.rows);
  EXPECT_EQ(passed.state, every.state);
  EXPECT_EQ(passed.draws, every.draws);
  EXPECT_EQ(passed.last_reading, every.last_reading);
  EXPECT_LE(passed.key_reads, every.key_reads);
}

// The idle game with its last count made `count`, then `tail`.
std::string idle_then(std::int64_t count, const std::string& tail) {
  std::string text = idle_game();
  const std::size_t last = text.rfind('\n', text.size() - 2);
  return text.substr(0, last + 1) + std::to_string(count) + "\n" + tail;
}

// After the idle stretch: a walk, a bomb dropped and left to go off, play,
// and the quit question, which finds no check line where the game waits.
const std::string play_on = "U\n9\n'b\n5\nR\n3000\nL\n+3\n40\n%1B\n";

TEST(IdleFrames, LandOnTheClocksFrameByFrameReaches) {
  // Counts that end the idle stretch at every kind of frame: on a monster
  // step, on a bomb tick, on both, between them.
  for (const std::int64_t count :
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 50, 101, 1000, 1001, 1400, 4321, 20000, 123457}) {
    expect_alike(idle_then(count, ""), "count " + std::to_string(count) + ", cut off");
    expect_alike(idle_then(count, play_on), "count " + std::to_string(count) + ", then play");
  }
}

TEST(IdleFrames, ClockStepsInsideTheIdleStretchShiftItsPhases) {
  for (const std::string steps : {"+1\n", "+399\n", "+400\n", "+401\n", "+600\n", "+1000\n", "-250\n", "+1\n+1\n"}) {
    expect_alike(idle_then(777, steps + "3000\n" + steps + "55\n" + play_on), "steps " + steps);
  }
}

TEST(IdleFrames, PassOverTheIdleStretchWithoutPlayingIt) {
  const Outcome every = replayed(idle_then(200'000, play_on), headless::Frames::every_one);
  const Outcome passed = replayed(idle_then(200'000, play_on), headless::Frames::passed_when_idle);
  EXPECT_EQ(passed.state, every.state);
  EXPECT_GT(every.key_reads, 50'000);
  EXPECT_LT(passed.key_reads, 5'000);
}

// Far out on the clock a double no longer tells 0.4 s, and a frame may
// never come due: it is the same frame to the end of the count, whoever is
// alive. An unchecked recording gets there.
TEST(IdleFrames, FramesThatNeverComeDueAreOneFrame) {
  std::string text = idle_then(60'000, play_on);
  std::string unchecked;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (number == 1) line = "gulpquest recording 1";
    if (number == 5) line = "+4503599627000000";
    if (line.rfind("check ", 0) == 0) continue;
    unchecked += line + "\n";
  }
  expect_alike(unchecked, "far out");
}

TEST(IdleFrames, EveryCorpusRecordingReplaysAlike) {
  for (const auto& entry : std::filesystem::directory_iterator(GULPQUEST_RECORDING_CORPUS)) {
    expect_alike(read_file(entry.path()), entry.path().filename().string());
  }
}

TEST(IdleFrames, ARecordingThatGoesOnForTooLongIsRefusedAtItsLine) {
  const std::string text = idle_game();
  const int last_line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const Outcome passed = replayed(text, headless::Frames::passed_when_idle);
  EXPECT_EQ(passed.ending, "line " + std::to_string(last_line) +
                               ": the clock goes on for more than 100 hours of play, more than a recording holds");
}

}  // namespace
