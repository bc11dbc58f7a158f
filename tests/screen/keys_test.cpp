// The queue between the keyboard and the game.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "screen/headless/headless.h"
#include "screen/screen.h"

namespace {

// The queue and the scripted clock are shared by the whole program, so each test starts by
// resetting them.
class KeyQueue : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_F(KeyQueue, GivesKeysInTheOrderTheyCame) {
  headless::type("a");
  headless::type(headless::up());
  headless::type("\x1B");
  EXPECT_EQ(read_key(), "a");
  EXPECT_EQ(read_key(), "\xFFH");
  EXPECT_EQ(read_key(), "\x1B");
  // Reading an empty queue gives "" at once instead of waiting.
  EXPECT_EQ(read_key(), "");
}

TEST_F(KeyQueue, HoldsFifteenAndDropsTheOldest) {
  // Sixteen keys, 'a' to 'p', are one too many: 'a' is dropped to make room, and 'b' to 'p' come
  // out in order.
  for (int i = 0; i < 16; ++i) headless::type(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(headless::keys_waiting(), 15);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(read_key(), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(read_key(), "");
}

TEST_F(KeyQueue, ExtendedKeysAreCode255AndALetter) {
  const std::string named[] = {headless::up(), headless::down(), headless::left(), headless::right()};
  const char letters[] = {'H', 'P', 'K', 'M'};
  for (int i = 0; i < 4; ++i) {
    // An ASSERT, because the lines below index both characters.
    ASSERT_EQ(named[i].size(), 2u);
    // Where char is signed, the byte 255 would read as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(named[i][0]), 255);
    EXPECT_EQ(named[i][1], letters[i]);
  }
}

TEST_F(KeyQueue, WaitKeyLeavesTheKeyQueued) {
  // The key is scripted for later, so the queue is empty when wait_key begins. Afterwards it must
  // hold the key still, for read_key to take.
  headless::type_after(0.3, "q");
  wait_key();
  EXPECT_EQ(headless::keys_waiting(), 1);
  EXPECT_EQ(read_key(), "q");
}

TEST_F(KeyQueue, WaitKeyMovesTheClockStraightToTheKey) {
  const double start = headless::now();
  headless::type_after(0.26, "q");
  wait_key();
  EXPECT_NEAR(headless::now() - start, 0.26, 1e-9);
}

TEST_F(KeyQueue, WaitKeyReturnsAtOnceWhenAKeyWaits) {
  headless::type("q");
  const double start = headless::now();
  wait_key();
  // Compared exactly, since with a key queued the clock must not move at all.
  EXPECT_EQ(headless::now(), start);
}

TEST(KeyQueueThreads, KeysPushedFromAnotherThreadWakeTheWaiter) {
  // This test works on the queue directly, without the fixture, so it clears what earlier tests
  // left.
  keys::clear();
  std::thread keyboard([] {
    for (int i = 0; i < 10; ++i) keys::push(std::string(1, static_cast<char>('0' + i)));
  });
  std::string seen;
  // Ten keys fit in the queue of fifteen, so none is dropped even if the other thread pushes them
  // all before the first pop. Popping only after wait_for reports a key keeps empty reads out of
  // the text, and the final comparison shows that the order held across threads.
  while (seen.size() < 10) {
    if (keys::wait_for(1.0)) seen += keys::pop();
  }
  keyboard.join();
  EXPECT_EQ(seen, "0123456789");
}

// The rests of the test front end: the clock goes to the first millisecond
// past the deadline, or to a scripted key that comes first.
struct RestCase {
  const char* name;
  bool pause;          // pause_until, which keys do not end, or rest_until
  double key_after;    // a scripted key this long after the start; < 0 none
  bool key_waiting;    // a key already queued
  double deadline;     // after the start
  double clock_after;  // where the clock stands once it returns
};

class Rests : public ::testing::TestWithParam<RestCase> {};

TEST_P(Rests, EndAtTheDeadlineOrTheKey) {
  const RestCase& rest = GetParam();
  // The clock starts at 1000, and the times in a case are offsets from there. The reset must come
  // before the keys are typed, or it would clear them.
  headless::reset(1000.0);
  if (rest.key_waiting) headless::type("w");
  if (rest.key_after >= 0) headless::type_after(rest.key_after, "s");
  if (rest.pause) {
    pause_until(1000.0 + rest.deadline);
  } else {
    rest_until(1000.0 + rest.deadline);
  }
  EXPECT_NEAR(headless::now(), 1000.0 + rest.clock_after, 1e-9);
}

// A deadline of 0.4 ends at 0.401, the first millisecond past it. A key at 0.25 ends the rest
// right there, one at 0.9 comes too late to matter, and a deadline already past leaves the clock
// alone. The pause has one key queued and another due at 0.01, yet runs to 0.051.
INSTANTIATE_TEST_SUITE_P(Cases, Rests,
                         ::testing::Values(RestCase{"no_key", false, -1, false, 0.4, 0.401},
                                           RestCase{"key_first", false, 0.25, false, 0.4, 0.25},
                                           RestCase{"key_later", false, 0.9, false, 0.4, 0.401},
                                           RestCase{"key_waiting", false, -1, true, 0.4, 0.0},
                                           RestCase{"deadline_past", false, -1, false, -0.1, 0.0},
                                           RestCase{"pause_ignores_keys", true, 0.01, true, 0.05, 0.051}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestsAndTheLimit, ARestPastTheTestsTimeLimitStopsTheGame) {
  headless::reset(1000.0);
  headless::stop_at(1000.2);
  // The limit at 1000.2 falls inside the rest, so the rest ends by throwing and never reaches its
  // deadline of 1000.4.
  EXPECT_THROW(rest_until(1000.4), headless::Stopped);
}

}  // namespace
