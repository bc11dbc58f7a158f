// The queue between the keyboard and the game.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "screen/headless.h"
#include "screen/screen.h"

namespace {

class KeyQueue : public ::testing::Test {
 protected:
  // The headless keyboard and clock belong to the whole process, so a reset keeps keys left by one
  // test out of the next.
  void SetUp() override { headless::reset(); }
};

TEST_F(KeyQueue, GivesKeysInTheOrderTheyCame) {
  headless::type("a");
  headless::type(headless::up());
  headless::type("\x1B");
  EXPECT_EQ(read_key(), "a");
  // The escape ends after FF because H is no hex digit, so this is two characters: code 255, then
  // the letter.
  EXPECT_EQ(read_key(), "\xFFH");
  EXPECT_EQ(read_key(), "\x1B");
  EXPECT_EQ(read_key(), "");
}

TEST_F(KeyQueue, HoldsFifteenAndDropsTheOldest) {
  // Sixteen keys, 'a' to 'p', go into fifteen places: 'a' is lost, reading starts at 'b', and the
  // sixteenth read finds nothing.
  for (int i = 0; i < 16; ++i) headless::type(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(headless::keys_waiting(), 15);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(read_key(), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(read_key(), "");
}

TEST_F(KeyQueue, ExtendedKeysAreCode255AndALetter) {
  const std::string named[] = {headless::up(), headless::down(), headless::left(), headless::right()};
  const char letters[] = {'H', 'P', 'K', 'M'};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(named[i].size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(named[i][0]), 255);
    EXPECT_EQ(named[i][1], letters[i]);
  }
}

TEST_F(KeyQueue, WaitKeyLeavesTheKeyQueued) {
  headless::type_after(0.3, "q");
  wait_key();
  EXPECT_EQ(headless::keys_waiting(), 1);
  EXPECT_EQ(read_key(), "q");
}

TEST_F(KeyQueue, WaitKeyPollsTheClockEveryFiftyMilliseconds) {
  const double start = headless::now();
  headless::type_after(0.26, "q");
  wait_key();
  // The look at 0.25 s comes just before the key at 0.26 s, so the next one, at 0.30 s, finds it.
  EXPECT_NEAR(headless::now() - start, 0.30, 1e-9);
}

TEST_F(KeyQueue, WaitKeyReturnsAtOnceWhenAKeyWaits) {
  headless::type("q");
  const double start = headless::now();
  wait_key();
  EXPECT_EQ(headless::now(), start);
}

TEST(KeyQueueThreads, KeysPushedFromAnotherThreadWakeTheWaiter) {
  // This test runs without the fixture, so it empties the queue itself. Ten keys fit into the
  // fifteen places, so none is dropped however late the reader runs.
  keys::clear();
  std::thread keyboard([] {
    for (int i = 0; i < 10; ++i) keys::push(std::string(1, static_cast<char>('0' + i)));
  });
  std::string seen;
  while (seen.size() < 10) {
    if (keys::wait_for(1.0)) seen += keys::pop();
  }
  keyboard.join();
  EXPECT_EQ(seen, "0123456789");
}

}  // namespace
