// A replay keeps every screen up for as long as it was when played (the
// title, the level's prompt and the quit question, which wait for a key,
// included), and the viewer's keys hold, step, speed up, slow down and
// end it. Played and replayed on the test front end, whose clock tells how
// long each screen stayed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/screen_context.h"

namespace {

using long_play::Context;

// A screen as the game showed it, from the first key read that saw it.
struct Shown {
  Context context;
  double from;
};

struct Watched {
  std::vector<Shown> screens;
  std::string ending;

  // How long the first showing of `context` stayed up, until the next.
  double held(Context context) const {
    for (std::size_t i = 0; i + 1 < screens.size(); ++i) {
      if (screens[i].context == context) return screens[i + 1].from - screens[i].from;
    }
    return -1;
  }
};

Watched watch(double start, const std::function<void()>& source) {
  // The status line remembers how wide it was last drawn, past
  // reset_state(): every run starts from the same width.
  reset_state();
  draw_status();
  headless::reset(start);
  reset_state();
  source();
  Watched watched;
  headless::on_read_key([&watched] {
    const Context context = long_play::screen_context();
    if (watched.screens.empty() || watched.screens.back().context != context) {
      watched.screens.push_back(Shown{context, headless::now()});
    }
  });
  watched.ending = headless::play_to_the_end(run_game);
  headless::on_read_key(nullptr);
  return watched;
}

// The title for 2 s, the level's prompt for 1 s, a step, the quit question
// for 1.5 s answered N, then again answered Y, and the farewell wipe.
void type_game() {
  const double t = headless::now();
  const double times[] = {2.0, 3.0, 3.3, 3.65, 5.3, 5.8, 6.8};
  const std::string keys[] = {"a", "a", headless::right(), headless::escape(), "n", headless::escape(), "y"};
  for (int i = 0; i < 7; ++i) headless::type_at(t + times[i], keys[i]);
}

std::string recorded_game() {
  watch(5000, [] {
    type_game();
    headless::record();
  });
  return headless::recorded();
}

// Within a frame of the game's 50 ms wipe rows.
constexpr double within = 0.05;

TEST(ReplayPace, HoldsEveryScreenAsLongAsItWasPlayed) {
  const std::string recording = recorded_game();
  const Watched played = watch(5000, type_game);
  const Watched replayed = watch(100, [&] { headless::replay(recording); });
  EXPECT_EQ(played.ending, "ended 0");
  EXPECT_EQ(replayed.ending, "ended 0");
  for (const Context context : {Context::title, Context::level_prompt, Context::quit_question}) {
    SCOPED_TRACE(static_cast<int>(context));
    ASSERT_GT(played.held(context), 0.5);
    EXPECT_NEAR(replayed.held(context), played.held(context), within);
  }
}

// The viewer's keys, typed during the replay, and how long the title and
// the level's prompt then stay (2 s and 1 s when played).
struct Control {
  const char* name;
  std::vector<std::pair<double, std::string>> keys;  // seconds after the replay starts
  double title;
  double prompt;
  const char* ending;
};

void PrintTo(const Control& control, std::ostream* out) { *out << control.name; }

class ReplayControls : public ::testing::TestWithParam<Control> {};

TEST_P(ReplayControls, HoldStepAndPaceTheReplay) {
  const std::string recording = recorded_game();
  const Watched replayed = watch(100, [&] {
    for (const auto& [after, key] : GetParam().keys) headless::type_at(100 + after, key);
    headless::replay(recording);
  });
  EXPECT_EQ(replayed.ending, GetParam().ending);
  EXPECT_NEAR(replayed.held(Context::title), GetParam().title, within);
  if (GetParam().prompt > 0) {
    EXPECT_NEAR(replayed.held(Context::level_prompt), GetParam().prompt, within);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReplayControls,
    ::testing::Values(
        Control{"space_holds_the_title_until_space_again", {{0.5, " "}, {5.5, " "}}, 7.0, 1.0, "ended 0"},
        Control{"plus_doubles_the_pace", {{0.1, "+"}}, 0.1 + 1.9 / 2, 0.5, "ended 0"},
        Control{"minus_halves_it", {{0.1, "-"}}, 0.1 + 1.9 * 2, 2.0, "ended 0"},
        // Paused on the title, "." goes on to the level's prompt, which holds until Space.
        Control{"a_step_goes_on_to_the_next_screen", {{0.5, " "}, {3.0, "."}, {6.0, " "}}, 3.0, 4.0, "ended 0"},
        Control{"escape_ends_with_status_0", {{0.5, "\x1B"}}, -1, 0, "ended 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
