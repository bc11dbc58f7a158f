// Daily games: every layout comes from the day, the level and the layouts
// before it, never from the clock, so two players of one day see the same
// levels whenever they start; a catch lays the level out afresh; and a
// recording carries its day into any replay.
#include <cstdint>
#include <string>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/game/game_test.h"

namespace {

// Where everything of the level stands: food, monsters and the hero.
std::string layout_now() {
  std::string text;
  for (const FoodItem& item : food) text += "f" + std::to_string(item.x) + "," + std::to_string(item.y) + " ";
  for (const Monster& monster : monsters)
    text += "m" + std::to_string(monster.x) + "," + std::to_string(monster.y) + " ";
  return text + "h" + std::to_string(player_x) + "," + std::to_string(player_y);
}

struct Layouts {
  std::string first;  // level 1 as it waits for its first key
  std::string again;  // level 1 laid out again after the hero's first catch
};

class Daily : public GameTest {
 protected:
  // From program start at `start` with the game's `arguments`: the title's
  // key, then, with `play_on`, the level's key; the hero then stands still
  // until a monster catches him, and the game stops at the next level start.
  static GameRun play(double start, const std::string& arguments, bool play_on, bool record = false) {
    headless::reset(start);
    reset_state();
    headless::set_arguments(arguments);
    if (record) headless::record(arguments);
    headless::type_at(start + 0.5, " ");
    if (play_on) headless::type_at(start + 1.0, " ");
    headless::stop_at(start + 3600);
    return run_game_code(run_game);
  }

  static Layouts layouts(double start, const std::string& arguments) {
    Layouts seen;
    play(start, arguments, false);
    seen.first = layout_now();
    play(start, arguments, true);
    EXPECT_EQ(lives, 2) << "the hero was caught once, at " << start;
    EXPECT_EQ(level, 1);
    seen.again = layout_now();
    return seen;
  }
};

TEST_F(Daily, OneDayLaysOutAlikeWhateverTheClockStart) {
  const Layouts reference = layouts(1000, "--daily=20447");
  for (const double start : {1.0, 4321.5, 80000.25, 3'000'000.75}) {
    const Layouts seen = layouts(start, "-W --daily=20447");
    EXPECT_EQ(seen.first, reference.first) << "start " << start;
    EXPECT_EQ(seen.again, reference.again) << "start " << start;
  }
}

TEST_F(Daily, ACatchLaysTheLevelOutAfresh) {
  const Layouts seen = layouts(1000, "--daily=20447");
  EXPECT_NE(seen.again, seen.first);
}

TEST_F(Daily, AnotherDayOrNoDayLaysOutOtherwise) {
  const Layouts day = layouts(1000, "--daily=20447");
  for (const char* other : {"--daily=20448", "--daily=0", ""}) {
    const Layouts seen = layouts(1000, other);
    EXPECT_NE(seen.first, day.first) << other;
    EXPECT_NE(seen.again, day.again) << other;
  }
  // Without a day the clock seeds, as ever.
  EXPECT_NE(layouts(1000, "").first, layouts(1001, "").first);
}

TEST_F(Daily, ARecordingReplaysItsDayWhateverDayReplaysIt) {
  play(1000, "--daily=20447", true, true);
  const std::string recorded = headless::recorded();
  const std::string played = layout_now();
  ASSERT_NE(recorded.find("\ncommand --daily=20447\n"), std::string::npos) << recorded.substr(0, 80);
  for (const char* replaying_with : {"", "--daily=20448"}) {
    headless::reset(5);
    reset_state();
    headless::set_arguments(replaying_with);
    const GameRun run = run_game_code([&] {
      headless::replay(recorded);
      run_game();
    });
    EXPECT_TRUE(headless::ran_out(run.why)) << replaying_with << ": " << run.why;
    EXPECT_EQ(layout_now(), played) << replaying_with;
  }
  // The day is in the command and nowhere else: a recording without it
  // replays another game.
  std::string without = recorded;
  without.replace(without.find("command --daily=20447"), 21, "command ");
  headless::reset(5);
  reset_state();
  run_game_code([&] {
    headless::replay(without);
    run_game();
  });
  EXPECT_NE(layout_now(), played);
}

// Seeded games (--seed=S, as the witnessing server hands out) lay out as
// daily ones do, from the seed in a domain of its own.
TEST_F(Daily, OneSeedLaysOutAlikeAnotherOtherwise) {
  const Layouts reference = layouts(1000, "--seed=4294967296");
  const Layouts again = layouts(3'000'000.75, "-W --seed=4294967296");
  EXPECT_EQ(again.first, reference.first);
  EXPECT_EQ(again.again, reference.again);
  EXPECT_NE(reference.again, reference.first) << "a catch lays the level out afresh";
  for (const char* other : {"--seed=4294967297", "--seed=9007199254740991", ""}) {
    const Layouts seen = layouts(1000, other);
    EXPECT_NE(seen.first, reference.first) << other;
    EXPECT_NE(seen.again, reference.again) << other;
  }
}

TEST_F(Daily, ASeedNeverLaysOutAsTheDayOfItsNumber) {
  for (const char* n : {"0", "20447", "2932896"}) {
    const Layouts seed = layouts(1000, std::string("--seed=") + n);
    const Layouts day = layouts(1000, std::string("--daily=") + n);
    EXPECT_NE(seed.first, day.first) << n;
    EXPECT_NE(seed.again, day.again) << n;
  }
}

TEST_F(Daily, ARecordingReplaysItsSeedWhateverReplaysIt) {
  play(1000, "--seed=4294967296", true, true);
  const std::string recorded = headless::recorded();
  const std::string played = layout_now();
  ASSERT_NE(recorded.find("\ncommand --seed=4294967296\n"), std::string::npos) << recorded.substr(0, 80);
  for (const char* replaying_with : {"", "--seed=5", "--daily=20447"}) {
    headless::reset(5);
    reset_state();
    headless::set_arguments(replaying_with);
    const GameRun run = run_game_code([&] {
      headless::replay(recorded);
      run_game();
    });
    EXPECT_TRUE(headless::ran_out(run.why)) << replaying_with << ": " << run.why;
    EXPECT_EQ(layout_now(), played) << replaying_with;
  }
}

}  // namespace
