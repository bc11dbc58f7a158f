// A game recorded on the test front end and replayed from its recording
// shows the same cells at every frame. The games are the long-play
// driver's: it steers Pelto to food, bombs monsters, types at random and
// answers every question, so between them its programs go every way
// through the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/driver.h"
#include "tests/long_play/screen_context.h"

namespace {

using long_play::Context;

struct Seen {
  int clears = 0;
  int catches = 0;
  int games_over_again = 0;
  int quits_kept_playing = 0;
  int quits_left = 0;
  int bomb_kills = 0;
};

struct Run {
  std::vector<std::string> frames;  // the cells at every key read
  std::string ending;               // how the game stopped
  Seen seen;
};

std::string screen_now() {
  std::string cells_text;
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      const cells::Cell cell = headless::cell(row, column);
      cells_text += static_cast<char>(cell.code);
      cells_text += static_cast<char>(cell.color);
    }
  }
  return cells_text;
}

// What the game went through, told between frames.
struct Watcher {
  Run& run;
  std::int32_t warp;
  Context last = Context::other;
  std::int32_t last_level = 0;
  std::int32_t last_lives = 0;
  std::int32_t last_killed = 0;

  void operator()() {
    const Context context = long_play::screen_context();
    // The driver's warp: the first game begins on a later level.
    if (context == Context::title && last != Context::title && warp != 0) level = warp;
    if (context == Context::level_prompt && last == Context::game_over) ++run.seen.games_over_again;
    if (context == Context::frame && last == Context::quit_question) ++run.seen.quits_kept_playing;
    if (last_level != 0 && level == last_level + 1) ++run.seen.clears;
    if (last_level == level && lives < last_lives) ++run.seen.catches;
    if (monsters_killed > last_killed) ++run.seen.bomb_kills;
    last = context;
    last_level = level;
    last_lives = lives;
    last_killed = monsters_killed;
    run.frames.push_back(screen_now());
  }
};

Run play(const long_play::Program& program, const std::function<void()>& source) {
  // The status line remembers how wide it was last drawn, past
  // reset_state(): both runs start from the same width.
  reset_state();
  draw_status();
  headless::reset(program.start);
  reset_state();
  source();
  Run run;
  Watcher watcher{run, program.warp};
  headless::on_read_key([&watcher] { watcher(); });
  run.ending = headless::play_to_the_end(run_game);
  if (run.ending == "ended 0" && watcher.last == Context::quit_question) ++run.seen.quits_left;
  headless::on_read_key(nullptr);
  return run;
}

// Records the program, replays the recording, and checks every frame.
Seen record_and_replay(const long_play::Program& program) {
  std::string recording;
  const Run played = play(program, [&] {
    if (program.stop > 0) headless::stop_at(program.stop);
    headless::set_clock_step(program.clock_step);
    for (const long_play::TimedKey& key : program.keys) headless::type_at(key.seconds, key.key);
    headless::record();
  });
  recording = headless::recorded();
  const Run replayed = play(program, [&] { headless::replay(recording); });

  const bool ended = played.ending.rfind("ended", 0) == 0;
  if (ended) {
    EXPECT_EQ(replayed.ending, played.ending);
  } else {
    EXPECT_TRUE(headless::ran_out(replayed.ending)) << replayed.ending;
  }
  // A game stopped by the test stops in the middle of a frame; its replay
  // reads that frame's key once more before it runs out.
  EXPECT_GE(replayed.frames.size(), played.frames.size());
  EXPECT_LE(replayed.frames.size(), played.frames.size() + 1);
  for (std::size_t i = 0; i < played.frames.size() && i < replayed.frames.size(); ++i) {
    if (played.frames[i] != replayed.frames[i]) {
      std::string rows;
      for (std::size_t at = 0; at < played.frames[i].size(); at += 2 * cells::columns) {
        for (const std::string* frame : {&played.frames[i], &replayed.frames[i]}) {
          for (int c = 0; c < cells::columns; ++c) rows += (*frame)[at + 2 * c] >= ' ' ? (*frame)[at + 2 * c] : '?';
          rows += " | ";
        }
        rows += "\n";
      }
      std::size_t cell = 0;
      while (played.frames[i][cell] == replayed.frames[i][cell]) ++cell;
      rows += "first difference: row " + std::to_string(cell / 80 + 1) + " column " +
              std::to_string(cell % 80 / 2 + 1) + (cell % 2 ? " colour " : " code ") +
              std::to_string(int(played.frames[i][cell])) + " vs " + std::to_string(int(replayed.frames[i][cell]));
      ADD_FAILURE() << "frame " << i + 1 << " of " << played.frames.size() << " differs (played | replayed):\n" << rows;
      break;
    }
  }
  return played.seen;
}

struct Way {
  const char* name;
  std::uint32_t seed;
  int Seen::*count;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class RecordedGame : public ::testing::TestWithParam<Way> {};

// Each way through the game, in the driver's programs of one seed: every
// program is recorded and replayed, and one of them goes that way.
TEST_P(RecordedGame, ReplaysToTheSameCellsAtEveryFrame) {
  const Way way = GetParam();
  const long_play::Outcome driven = long_play::drive(way.seed, 20 * 60);
  ASSERT_EQ(driven.fault, "");
  int times = 0;
  for (const long_play::Program& program : driven.script) {
    times += record_and_replay(program).*way.count;
    if (HasFailure()) break;
  }
  EXPECT_GT(times, 0) << "no program of seed " << way.seed << " went this way";
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordedGame,
                         ::testing::Values(Way{"a_level_cleared", 8, &Seen::clears}, Way{"a_catch", 2, &Seen::catches},
                                           Way{"game_over_and_Y", 3, &Seen::games_over_again},
                                           Way{"quit_question_answered_N", 4, &Seen::quits_kept_playing},
                                           Way{"quit_question_answered_Y", 1, &Seen::quits_left},
                                           Way{"bombs_killing_monsters", 6, &Seen::bomb_kills}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
