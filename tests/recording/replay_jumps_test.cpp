// The viewer's level keys: ] goes on to the next level's start, [ back to
// the previous one's, digits then Enter to level N's. The first screen
// shown after the key is exactly the one a replay from the start shows
// when that level first comes up, and none of the screens between shows.
// A long-play game recorded on the test front end, replayed there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/state.h"
#include "screen/front_end.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/picture.h"
#include "screen/recording/session.h"
#include "tests/recording/level_recording.h"

namespace {

// A screen as shown, with the level its top row names.
struct Shown {
  int level;
  std::string cells;
};

std::vector<Shown> shown;
std::function<void()> on_shown;  // after each new screen shown

std::string screen_text() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += picture::row_codes(row) + picture::row_colours(row, 0) + "\n";
  return text;
}

void note_screen() {
  const std::string text = screen_text();
  if (!shown.empty() && shown.back().cells == text) return;
  shown.push_back(Shown{picture::level_shown(), text});
  if (on_shown) on_shown();
}

// A key typed once a screen shows that `when` holds for; the last shown is
// shown.back().
struct Step {
  std::function<bool(const Shown&)> when;
  std::string keys;
};

// Replays `recording`, typing each step's keys (each a key of its own)
// shortly after its screen shows, and notes every screen shown at a rest.
std::string replay(const std::string& recording, std::vector<Step> steps) {
  shown.clear();
  std::size_t next = 0;
  on_shown = [&] {
    if (next >= steps.size() || !steps[next].when(shown.back())) return;
    for (const char key : steps[next].keys) headless::type_after(0.1, std::string(1, key));
    ++next;
  };
  headless::reset(50000);
  reset_state();
  headless::replay(recording, headless::Frames::every_one);
  FrontEnd noting = headless::front_end;
  noting.rest_begins = note_screen;
  front_end::use(noting);
  const std::string ending = headless::play_to_the_end([] { session::run(run_game); });
  on_shown = nullptr;
  return ending;
}

bool in_play(const Shown& screen, int level) {
  return screen.level == level && screen.cells.find("(Press any key") == std::string::npos;
}

// The first screen shown after `from` that shows `level`, as its index.
std::size_t first_of(const std::vector<Shown>& screens, int level, std::size_t from = 0) {
  for (std::size_t i = from; i < screens.size(); ++i) {
    if (screens[i].level == level) return i;
  }
  return screens.size();
}

class ReplayJumps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    recording = level_recording::reaching(3);
    if (!recording.empty()) replay(recording, {});
    whole = shown;
  }
  static std::string recording;
  static std::vector<Shown> whole;  // every screen of the replay from the start
};

std::string ReplayJumps::recording;
std::vector<Shown> ReplayJumps::whole;

// The screen shown just after the screen `before`, in a replay with keys.
TEST_F(ReplayJumps, NextPreviousAndNumberedLevelShowTheirFirstScreen) {
  ASSERT_FALSE(recording.empty()) << "no long-play game reached level 3";
  const std::size_t level2 = first_of(whole, 2);
  const std::size_t level3 = first_of(whole, 3);
  // In level 1's play: ] on to level 2; there, [ back to level 1; in its
  // play, 3 and Enter on to level 3; there 1 and Enter back to level 1.
  const std::string ending = replay(recording, {{[](const Shown& at) { return in_play(at, 1); }, "]"},
                                                {[](const Shown& at) { return at.level == 2; }, "["},
                                                {[](const Shown& at) { return in_play(at, 1); }, "3\r"},
                                                {[](const Shown& at) { return at.level == 3; }, "1\r"}});
  EXPECT_EQ(ending, "ended 0");
  std::size_t at = first_of(shown, 2);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at].cells, whole[level2].cells);
  EXPECT_EQ(shown[at - 1].level, 1) << "a screen of the way there showed";
  at = first_of(shown, 1, at);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at].cells, whole[first_of(whole, 1)].cells);
  at = first_of(shown, 3, at);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at].cells, whole[level3].cells);
  EXPECT_EQ(shown[at - 1].level, 1) << "a screen of the way there showed";
  at = first_of(shown, 1, at);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at].cells, whole[first_of(whole, 1)].cells);
  // From there the replay plays on as from the start, to the same end.
  EXPECT_EQ(shown.back().cells, whole.back().cells);
}

}  // namespace
