// The rests of the window and the terminal, on the real clock: a key from
// the keyboard's thread ends a rest at once, the deadline ends it otherwise,
// and a pause lets keys wait.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "screen/front_end.h"
#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

// The window's and the terminal's keys and clock, with no screen.
const FrontEnd live{
    .name = "window",
    .rest_begins = [] {},
    .read_key = keys::pop,
    .clock_seconds = game_time::seconds,
    .rest = game_time::rest,
};

class LiveRest : public ::testing::Test {
 protected:
  void SetUp() override {
    front_end::use(live);
    keys::clear();
  }
  void TearDown() override { keys::clear(); }
};

TEST_F(LiveRest, EndsOnTheFirstMillisecondPastTheDeadline) {
  const double start = clock_seconds();
  rest_until(start + 0.05);
  EXPECT_GT(clock_seconds() - start, 0.05);
}

TEST_F(LiveRest, AKeyFromAnotherThreadEndsIt) {
  const double start = clock_seconds();
  std::thread keyboard([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    keys::push("k");
  });
  rest_until(start + 3600);  // an hour: only the key can end it
  keyboard.join();
  EXPECT_EQ(read_key(), "k");
}

TEST_F(LiveRest, AKeyAlreadyWaitingEndsItAtOnce) {
  keys::push("k");
  rest_until(clock_seconds() + 3600);
  EXPECT_EQ(read_key(), "k");
}

TEST_F(LiveRest, APauseLetsKeysWait) {
  keys::push("k");
  const double start = clock_seconds();
  pause_until(start + 0.05);
  EXPECT_GT(clock_seconds() - start, 0.05);
  EXPECT_EQ(read_key(), "k");
}

TEST_F(LiveRest, WaitKeyRestsUntilAKeyComes) {
  std::thread keyboard([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    keys::push("k");
  });
  wait_key();
  keyboard.join();
  EXPECT_EQ(keys::count(), 1);
}

}  // namespace
