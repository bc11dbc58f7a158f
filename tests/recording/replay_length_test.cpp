// A replay takes time in proportion to its recording, however many keys
// come between two clock readings: a quit question answered only after
// 200,000 wrong keys replays to its end. Its ctest TIMEOUT, far beyond
// what a linear replay needs, is what fails a replay that looks ahead over
// every key left at every wait.
#include <gtest/gtest.h>

#include <string>

#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/session.h"

namespace {

constexpr int wrong_keys = 200'000;

void fresh_machine(double start) {
  reset_state();
  draw_status();
  headless::reset(start);
  reset_state();
}

TEST(ReplayLength, ManyWrongKeysAtTheQuitQuestionReplayToTheEnd) {
  fresh_machine(5000);
  const double t = headless::now();
  headless::type_at(t + 0.5, " ");
  headless::type_at(t + 1.0, " ");
  headless::type_at(t + 1.5, headless::escape());
  // A millisecond apart, each waits for the next: one wait, check and key
  // apiece.
  for (int i = 0; i < wrong_keys; ++i) headless::type_at(t + 2.0 + i * 0.001, "x");
  headless::type_at(t + 2.0 + wrong_keys * 0.001, "y");
  headless::record();
  ASSERT_EQ(headless::play_to_the_end(run_game), "ended 0");
  const std::string recording = headless::recorded();
  const int waits = headless::waits();
  ASSERT_GT(waits, wrong_keys);

  fresh_machine(100);
  const std::string ending = headless::play_to_the_end([&recording] {
    headless::replay(recording);
    run_game();
  });
  EXPECT_EQ(ending, "ended 0");
  EXPECT_TRUE(session::replay_checked());
}

}  // namespace
