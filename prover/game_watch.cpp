#include "prover/game_watch.h"

#include <algorithm>
#include <string>

#include "game/state.h"
#include "screen/headless/headless.h"

namespace game_watch {
namespace {

constexpr int message_row = 25;

struct Watch {
  bool in_game = false;   // from a game's first frame to its end
  bool in_level = false;  // from a level's first frame to its end
  std::int64_t started_ms = 0;
  std::int64_t now_ms = 0;    // the last reading
  std::int64_t frame_ms = 0;  // the reading at the last frame in play
  std::int64_t level_at_start = 0;
  std::int64_t lives_at_start = 0;
  int finished = 0;
  std::vector<verdict::Mark> marks;  // the game in play's
  Game best;
};

Watch watch;

// The level screen, framed, and not waiting for its first key.
bool level_in_play() {
  constexpr std::uint8_t frame_corner = 0xC9;
  if (headless::cell(1, 1).code != frame_corner) return false;
  return headless::row_text(message_row).find("(Press any key to begin)") == std::string::npos;
}

// "Are you sure? (Y/N)", centred on the message row: a key read there is
// no frame of play.
bool quit_question_shown() {
  return headless::cell(message_row, 11).code == 'A' && headless::cell(message_row, 12).code == 'r';
}

double game_time(std::int64_t ms) { return std::max<std::int64_t>(0, ms - watch.started_ms) / 1000.0; }

verdict::Moment moment_now() { return verdict::Moment{score, lives, game_time(watch.frame_ms)}; }

void end_level(const char* how) {
  watch.in_level = false;
  watch.marks.back().end = moment_now();
  watch.marks.back().ended = how;
}

void finish(const char* how) {
  watch.in_game = false;
  ++watch.finished;
  if (watch.finished > 1 && score <= watch.best.score) return;
  watch.best = Game{score, level, food_eaten, game_time(watch.frame_ms), how, std::move(watch.marks)};
}

void begin_level() {
  if (!watch.in_game) {
    watch.in_game = true;
    watch.started_ms = watch.now_ms;
    watch.marks.clear();
  }
  watch.in_level = true;
  watch.frame_ms = watch.now_ms;
  watch.level_at_start = level;
  watch.lives_at_start = lives;
  watch.marks.push_back(verdict::Mark{level, moment_now(), {}, ""});
}

// Between frames. A level in play has ended once its state shows it: no
// life left (the game is over), the next level counted (cleared), or a
// life fewer (caught); the reads that show it come after its last frame,
// on the next screen.
void look() {
  if (watch.in_level) {
    if (lives == 0) {
      end_level("game over");
      return finish("caught");
    }
    if (level != watch.level_at_start) return end_level("cleared");
    if (lives < watch.lives_at_start) return end_level("caught");
    if (!quit_question_shown()) watch.frame_ms = watch.now_ms;
    return;
  }
  if (level_over == 0 && lives > 0 && level_in_play()) begin_level();
}

}  // namespace

void start() {
  watch = Watch{};
  headless::on_read_key(look);
}

void reading(std::int64_t milliseconds) { watch.now_ms = milliseconds; }

void program_ended() {
  if (!watch.in_game) return;
  if (watch.in_level) end_level("quit");
  finish("quit");
}

int finished_games() { return watch.finished; }

const Game& best() { return watch.best; }

}  // namespace game_watch
