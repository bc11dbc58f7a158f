// The level start and the frame loop: the key that starts a level, the quit
// question and its answers.
#include <algorithm>
#include <string>
#include <vector>

#include "game/flow.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

// Both strings are 40 characters, the full width that row_text gives back; here 10 spaces, 19
// characters of text and 11 spaces.
const std::string question = "          Are you sure? (Y/N)           ";
const std::string blank_line(40, ' ');

class FrameLoop : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    start_new_game();
  }

  // Plays level 1 with the keys typed so far; a key to start play comes
  // first, after `start_key_delay` seconds.
  GameRun play(const std::string& start_key) {
    // The delay counts from a clock that has not moved since the test scripted its own keys, so a
    // key set for 0.2 s still comes after this one although it was scripted earlier.
    headless::type_after(0.1, start_key);
    return run_game_code(play_level);
  }
};

// No key is typed, so the run can only stop while the level waits. In row 1, substr(14, 11) picks
// columns 15 to 25, where the level's title stands.
TEST_F(FrameLoop, TheLevelWaitsForAKeyWithItsMessage) {
  const GameRun run = run_game_code(play_level);
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), "       (Press any key to begin)         ");
  EXPECT_EQ(headless::row_text(1).substr(14, 11), "\xB9 Level 1 \xCC");
}

// Both keys are already waiting when play_level begins. Had either survived, the message would
// have given way to play or to the quit question.
TEST_F(FrameLoop, KeysTypedBeforeTheLevelAreThrownAway) {
  headless::type("a");
  headless::type(headless::escape());
  const GameRun run = run_game_code(play_level);
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), "       (Press any key to begin)         ");
}

// Starting the level does not use the Escape up: the same key goes on to ask the question, which
// then waits unanswered.
TEST_F(FrameLoop, AnEscapeThatStartsTheLevelAsksAtOnce) {
  const GameRun run = play(headless::escape());
  ASSERT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), question);
}

TEST_F(FrameLoop, AnyOtherKeyOnlyStartsPlay) {
  // Leaves 0.2 s of play after the start key at 0.1 s, less than the 0.401 s between monster
  // steps.
  headless::stop_after(0.3);
  const GameRun run = play("z");
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), blank_line);
}

struct Answer {
  // Becomes the last part of the test's name, so it may hold letters and digits but no spaces.
  const char* name;
  std::string key;
  bool quits;
  friend std::ostream& operator<<(std::ostream& out, const Answer& a) { return out << a.name; }
};

class QuitAnswer : public FrameLoop, public ::testing::WithParamInterface<Answer> {};

TEST_P(QuitAnswer, YQuitsAndNStays) {
  headless::type_after(0.2, headless::escape());
  headless::type_after(0.3, GetParam().key);
  // Y ends the run by itself. After N play goes on, so the clock has to stop it, 0.05 s after the
  // answer.
  if (!GetParam().quits) headless::stop_after(0.35);
  const GameRun run = play("z");
  if (GetParam().quits) {
    EXPECT_EQ(run.outcome, GameRun::ended);
    EXPECT_EQ(run.code, 0);
  } else {
    EXPECT_EQ(run.outcome, GameRun::stopped) << "the game plays on until the test's time runs out";
    EXPECT_EQ(headless::row_text(25), blank_line);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitAnswer,
                         ::testing::Values(Answer{"UpperY", "Y", true}, Answer{"LowerY", "y", true},
                                           Answer{"UpperN", "N", false}, Answer{"LowerN", "n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameLoop, QuittingShowsTheFarewellOverTheRedWipe) {
  std::string farewell_seen;
  // The hook's lambda captures nothing and reaches the local string through this static pointer. A
  // static is initialized only once, so the assignment below points it at the current string when
  // the test is repeated in one process.
  static std::string* seen = &farewell_seen;
  seen = &farewell_seen;
  cells::set_change_hook([] {
    // The screen is blank once the program has ended, so the farewell has to be read while row 1
    // is all red stars. Each later change in that state overwrites the reading, and the last one
    // counts.
    if (headless::row_text(1) == std::string(40, '*') && headless::cell(1, 1).color == 4)
      *seen = headless::row_text(25);
  });
  headless::type_after(0.2, headless::escape());
  headless::type_after(0.3, "y");
  const GameRun run = play("z");
  // The hook must be gone before farewell_seen goes out of scope, or a later screen change would
  // write through a dangling pointer.
  cells::set_change_hook(nullptr);
  EXPECT_EQ(run.outcome, GameRun::ended);
  EXPECT_EQ(farewell_seen, "      You leave Pelto all alone..       ");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(headless::row_text(row), blank_line) << "row " << row;
}

TEST_F(FrameLoop, KeysTypedBeforeTheQuestionAreThrownAway) {
  // The Y typed with the Escape is gone by the time the question is asked.
  headless::type_at(headless::now() + 0.2, headless::escape());
  // Had this Y been kept for the question, the run would have ended instead of stopping with the
  // question still shown.
  headless::type_at(headless::now() + 0.2, "Y");
  const GameRun run = play("z");
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), question);
}

// The four keys arrive 0.1 s after the question is asked. No key is left waiting at the end, so
// they were read and turned down, not merely left unread; a second Escape does not count as No
// either.
TEST_F(FrameLoop, OtherAnswersAreIgnoredTheCloseRequestIncluded) {
  headless::type_after(0.2, headless::escape());
  for (const std::string& key : {headless::close_request(), headless::escape(), std::string("q"), headless::up()})
    headless::type_after(0.3, key);
  const GameRun run = play("z");
  EXPECT_EQ(run.outcome, GameRun::stopped) << "still waiting for Y or N";
  EXPECT_EQ(headless::row_text(25), question);
  EXPECT_EQ(headless::keys_waiting(), 0);
}

// The first close request serves as the start key, like any other key; the second arrives during
// play and neither ends it nor brings up the question.
TEST_F(FrameLoop, TheCloseRequestDoesNotEndPlay) {
  headless::type_after(0.2, headless::close_request());
  headless::stop_after(0.3);
  const GameRun run = play(headless::close_request());
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), blank_line);
}

// With no key, frames come only when a clock falls due: a monster step
// every 0.401 s and a bomb tick every 1.001 s, each timed from the one
// before.
TEST_F(FrameLoop, WithoutKeysAFrameRunsOnlyWhenAStepFallsDue) {
  std::vector<double> frames;
  headless::on_read_key([&] { frames.push_back(headless::now()); });
  const double play_starts = headless::now() + 0.1;
  headless::stop_after(10.1);
  const GameRun run = play("z");  // ends when the clock stops, or when a monster catches Pelto
  ASSERT_NE(run.outcome, GameRun::ended);
  // The level start's flush and wait read keys too.
  const double played = frames.back() - play_starts;
  // Each frame reads the keys once, so reads stand for frames. A full 10 s of play gives 24.9
  // monster steps and 10.0 bomb ticks, 34.9 in all, and the bounds then allow 33 to 40 reads.
  const double due = played / 0.401 + played / 1.001;
  // In a very short run the bounds below would hold for almost any small count, so play must have
  // lasted past two monster steps.
  EXPECT_GT(played, 1.0);
  EXPECT_LE(static_cast<double>(frames.size()), due + 6);
  EXPECT_GE(static_cast<double>(frames.size()), due - 2);
}

TEST_F(FrameLoop, AKeyEndsTheRestInTheFrameThatReadsIt) {
  std::vector<double> frames;
  headless::on_read_key([&] { frames.push_back(headless::now()); });
  const double key_time = headless::now() + 0.1 + 0.25;  // between two monster steps
  headless::type_at(key_time, "b");
  headless::stop_at(key_time + 0.01);
  const GameRun run = play("z");
  ASSERT_EQ(run.outcome, GameRun::stopped);
  // The times are compared exactly: the rest has to end at the key's own time, not at some later
  // wake-up. The clock stops 0.01 s after the key, before a monster step could have caused the
  // frame.
  EXPECT_NE(std::find(frames.begin(), frames.end(), key_time), frames.end());
  EXPECT_EQ(bomb_armed, 1) << "the key acted at once";
}

TEST(ProgramEntry, QuitsWithStatusZeroThroughTheFrontEnd) {
  // This test has no fixture, so it resets the headless screen itself. The keys are spaced out
  // because those typed before a level start or a question are thrown away; each must arrive once
  // its screen is waiting.
  headless::reset();
  headless::type_at(headless::now() + 0.1, "a");     // leaves the title
  headless::type_at(headless::now() + 0.2, "a");     // starts the level
  headless::type_at(headless::now() + 0.3, "\x1B");  // asks to quit
  headless::type_at(headless::now() + 0.35, "Y");
  const GameRun run = run_game_code(run_game);
  EXPECT_EQ(run.outcome, GameRun::ended);
  EXPECT_EQ(run.code, 0);
}

}  // namespace
