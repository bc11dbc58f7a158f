// Hours of play from program start, every frame checked: whatever a player
// presses, however long they wait, however far they get, state and screen
// agree. A run that breaks a check writes its script beside the test and
// says how to replay it.
//
//   GULPQUEST_LONG_PLAY_SEED=n GULPQUEST_LONG_PLAY_MINUTES=m   one run of choice
//   GULPQUEST_LONG_PLAY_REPLAY=file                           a written script again
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "game/layout.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"
#include "tests/long_play/checks.h"
#include "tests/long_play/driver.h"

namespace {

constexpr double minutes_per_seed = 30;

// An unset or empty variable gives the fallback, but text that is not a number reads as 0.
double env_number(const char* name, double otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atof(text) : otherwise;
}

// Writes a failing run's script and tells how to play it again.
std::string report(std::uint32_t seed, const long_play::Outcome& outcome) {
  const std::string file = long_play::write_failure(seed, outcome.script);
  return "seed " + std::to_string(seed) + ": " + outcome.fault + "\nscript: " + file +
         " (GULPQUEST_LONG_PLAY_REPLAY=" + file + " replays it)";
}

long_play::Tally drive_and_check(std::uint32_t seed, double minutes) {
  const long_play::Outcome outcome = long_play::drive(seed, minutes * 60);
  // The message is built only when the comparison fails, so a run that passes writes no script
  // file. The test goes on after a failure, and the caller still gets the tally.
  EXPECT_EQ(outcome.fault, "") << report(seed, outcome);
  return outcome.tally;
}

class LongPlay : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LongPlay, StateAndScreenAgreeAfterEveryFrame) {
  const long_play::Tally tally = drive_and_check(GetParam(), minutes_per_seed);
  EXPECT_GT(tally.frames, 0);
  RecordProperty("frames", std::to_string(tally.frames));
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongPlay, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// Between them, the runs go every way through the game.
TEST(LongPlayWays, RunsGoEveryWayThrough) {
  // The four runs of ten minutes are judged by their sum, so no single seed has to meet every
  // event. The highest level is the maximum over the runs.
  long_play::Tally all;
  for (std::uint32_t seed = 11; seed <= 14; ++seed) {
    long_play::add(all, drive_and_check(seed, 10));
  }
  EXPECT_GT(all.catches, 0);
  EXPECT_GT(all.killing_blasts, 0);
  EXPECT_GT(all.level_clears, 0);
  EXPECT_GT(all.quits, 0);
  EXPECT_GT(all.games_over_again, 0);
  EXPECT_GT(all.games_over_ended, 0);
  EXPECT_GE(all.highest_level, 200);
}

TEST(LongPlayScript, AWrittenRunReplaysExactly) {
  const long_play::Outcome played = long_play::drive(21, 15 * 60);
  ASSERT_EQ(played.fault, "");
  // The script goes through its text form, so this also shows that writing and reading lose
  // nothing the game depends on, such as the exact times of the keys.
  std::stringstream text;
  long_play::write_script(text, played.script);
  long_play::Script script;
  ASSERT_EQ(long_play::read_script(text, script), "");
  // The replay draws on the same headless screen, so the rows must be saved before it starts.
  const std::string last_screen = headless::row_text(1) + headless::row_text(23) + headless::row_text(25);
  const long_play::Outcome again = long_play::replay(script);
  EXPECT_EQ(again.fault, "");
  EXPECT_EQ(again.tally.frames, played.tally.frames);
  EXPECT_EQ(again.tally.catches, played.tally.catches);
  EXPECT_EQ(again.tally.level_clears, played.tally.level_clears);
  EXPECT_EQ(headless::row_text(1) + headless::row_text(23) + headless::row_text(25), last_screen);
}

TEST(LongPlayScript, ABrokenLineIsNamed) {
  std::stringstream text("program 1000 warp 0 stop 0 step 0.001\nkey 1001 ff4\n");
  long_play::Script script;
  EXPECT_EQ(long_play::read_script(text, script), "line 2 does not read: key 1001 ff4");
}

TEST(LongPlayChoice, OneRunOfChoice) {
  const char* seed = std::getenv("GULPQUEST_LONG_PLAY_SEED");
  const char* file = std::getenv("GULPQUEST_LONG_PLAY_REPLAY");
  // The file wins if both variables are set. With only a seed, the run lasts 60 minutes unless the
  // minutes are given too.
  if (file != nullptr) {
    std::ifstream in(file);
    long_play::Script script;
    ASSERT_EQ(long_play::read_script(in, script), "");
    EXPECT_EQ(long_play::replay(script).fault, "");
  } else if (seed != nullptr) {
    drive_and_check(static_cast<std::uint32_t>(std::atol(seed)), env_number("GULPQUEST_LONG_PLAY_MINUTES", 60));
  } else {
    GTEST_SKIP() << "set GULPQUEST_LONG_PLAY_SEED or GULPQUEST_LONG_PLAY_REPLAY";
  }
}

// The checks themselves: a level in play, then one thing wrong with it.
struct Breakage {
  const char* name;
  // A plain function pointer, which the lambdas below fit because they capture nothing and work on
  // the game's globals.
  void (*spoil)();
  // Only the beginning is compared, so positions and cell codes later in the message need not be
  // spelled out.
  const char* fault_begins;
};

// check_all reports just the first fault, so each entry must leave the checks that run earlier
// content. One bomb fewer, for instance, still lies within its bounds and is noticed only because
// the status line was not redrawn.
const Breakage breakages[] = {
    {"monster hidden", [] { blank_cell(monsters[1].x, monsters[1].y); }, "a live monster's cell"},
    {"hero walked off", [] { player_x = 0; }, "the hero is outside"},
    {"hero hidden", [] { blank_cell(player_x, player_y); }, "the hero's cell does not show him"},
    {"food doubled", [] { food[2] = food[1]; }, "two uneaten food items"},
    {"score off", [] { score += 3; }, "the score 3"},
    {"status stale", [] { bombs_left -= 1; }, "the status line reads"},
    {"bomb digit gone",
     [] {
       // The cell lies away from the monster at (20, 10), because check_bombs does not look for a
       // digit where a live monster stands.
       bombs[1] = Bomb{30, 15, 2};
       blank_cell(30, 15);
     },
     "a counting bomb does not show"},
};

// The test library finds this function by its argument type and prints the name instead of the raw
// bytes.
void PrintTo(const Breakage& breakage, std::ostream* out) { *out << breakage.name; }

class Checks : public GameTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(Checks, FindWhatIsWrong) {
  empty_level(3, 5, 5);
  lives = 3;
  add_food(10, 10);
  add_food(12, 12);
  add_monster(20, 10);
  run_game_code([] {
    // Clearing comes first, as it would wipe whatever had been drawn before it.
    clear_screen();
    draw_items();
    draw_frame();
    draw_status();
  });
  long_play::Memory memory;
  // The untouched level has to pass first, so that the fault found below can only come from the
  // spoiling. This call also fills the memory, so the next one must notice the change rather than
  // skip the frame.
  ASSERT_EQ(long_play::check_frame(memory), "");
  GetParam().spoil();
  // rfind from position 0 can match only at the very start, so a result of 0 means that the fault
  // has the expected beginning. The second call, for the message, finds the same fault because a
  // failed frame is not remembered.
  EXPECT_EQ(long_play::check_frame(memory).rfind(GetParam().fault_begins, 0), 0u) << long_play::check_frame(memory);
}

INSTANTIATE_TEST_SUITE_P(Breakages, Checks, ::testing::ValuesIn(breakages), [](const auto& info) {
  std::string name = info.param.name;
  // Test names may hold only letters, digits and underscores: "bomb digit gone" becomes
  // "bomb_digit_gone". The cast is needed because isalnum is undefined for negative values.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
