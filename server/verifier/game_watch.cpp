#include "server/verifier/game_watch.h"

#include <string>

#include "game/state.h"
#include "screen/headless/headless.h"

namespace game_watch {
namespace {

constexpr int message_row = 25;

struct Watch {
  bool in_play = false;
  std::int64_t started_ms = 0;
  std::int64_t now_ms = 0;
  int finished = 0;
  Game best;
};

Watch watch;

// The level screen, framed, and not waiting for its first key.
bool level_in_play() {
  constexpr std::uint8_t frame_corner = 0xC9;
  if (headless::cell(1, 1).code != frame_corner) return false;
  return headless::row_text(message_row).find("(Press any key to begin)") == std::string::npos;
}

void finish(const char* how) {
  watch.in_play = false;
  ++watch.finished;
  if (watch.finished > 1 && score <= watch.best.score) return;
  watch.best = Game{score, level, food_eaten, (watch.now_ms - watch.started_ms) / 1000.0, how};
}

// Between frames: a game begins with the first frame of its first level
// and ends on the game-over screen, where its lives are gone.
void look() {
  if (lives == 0) {
    if (watch.in_play) finish("caught");
    return;
  }
  if (!watch.in_play && level_over == 0 && level_in_play()) {
    watch.in_play = true;
    watch.started_ms = watch.now_ms;
  }
}

}  // namespace

void start() {
  watch = Watch{};
  headless::on_read_key(look);
}

void reading(std::int64_t milliseconds) { watch.now_ms = milliseconds; }

void program_ended() {
  if (watch.in_play) finish("quit");
}

int finished_games() { return watch.finished; }

const Game& best() { return watch.best; }

}  // namespace game_watch
