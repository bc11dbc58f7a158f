// A recording streamed as it is played (witnessed play's sink): its lines
// go out at the game's rests, at most once an interval, and put together
// they replay as the game went.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/session.h"

namespace {

struct Written {
  double at;  // the headless clock when the lines went
  std::string lines;
};

TEST(StreamedRecording, GoesOutAtRestsAndReplaysWhole) {
  headless::reset(1000);
  reset_state();
  std::vector<Written> written;
  session::Sink sink;
  sink.write = [&written](const std::string& lines) {
    written.push_back({headless::now(), lines});
    return true;
  };
  sink.stream_every_ms = 100;
  session::record(recording::Header{"test", "headless", ""}, sink);
  // The title, level 1, four seconds of steps, then Escape and Y.
  double at = 1000.5;
  headless::type_at(at, " ");
  headless::type_at(at += 0.5, " ");
  const double playing_from = at;
  const std::string steps[] = {headless::right(), headless::up(), headless::left(), headless::down()};
  for (int step = 0; step < 16; ++step) headless::type_at(at += 0.25, steps[step % 4]);
  const double playing_to = at;
  headless::type_at(at += 0.3, headless::escape());
  headless::type_at(at += 0.5, "y");
  ASSERT_EQ(headless::play_to_the_end(run_game), "ended 0");

  std::string whole;
  std::vector<double> times{playing_from};  // the writes while Pelto walks
  for (const Written& lines : written) {
    whole += lines.lines;
    ASSERT_EQ(lines.lines.back(), '\n') << "lines go out whole";
    if (lines.at > playing_from && lines.at <= playing_to) times.push_back(lines.at);
  }
  times.push_back(playing_to);
  double widest_gap = 0;
  double narrowest_gap = 1e9;
  for (std::size_t i = 1; i < times.size(); ++i) {
    widest_gap = std::max(widest_gap, times[i] - times[i - 1]);
    if (i > 1 && i + 1 < times.size()) narrowest_gap = std::min(narrowest_gap, times[i] - times[i - 1]);
  }
  // While Pelto walks, lines go out at the game's rests: never further
  // apart than its longest rest (a key ends it), never the recording's
  // usual seconds; and never closer than the interval.
  EXPECT_LT(widest_gap, 0.5);
  EXPECT_GE(narrowest_gap, 0.099);

  headless::reset(1000);
  reset_state();
  headless::replay(whole);
  EXPECT_EQ(headless::play_to_the_end(run_game), "ended 0");
}

}  // namespace
