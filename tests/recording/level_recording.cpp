/*
 * Plays long-play games on the headless front end, one seed after another from 1, and hands back
 * the first recording whose game ended with status 0 and got to the wanted level. Each game is
 * driven from the key-read hook: at a key read the hook notes the level, looks at the screen and
 * has the player type ahead. After four minutes of game clock it types the keys that quit instead.
 */
#include "tests/recording/level_recording.h"

#include <algorithm>
#include <cstdint>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/player.h"
#include "tests/long_play/screen_context.h"
#include "tests/long_play/script.h"

namespace level_recording {
namespace {

using long_play::Context;

// One game of four minutes, quit at their end, with the highest level it
// got to; "" where it did not end well.
std::string recorded_game(std::uint32_t seed, int& highest) {
  long_play::Player player = long_play::make_player(seed);
  long_play::Program program{1000.0 + seed, 0, 0, 0.001, {}};
  player.program = &program;
  headless::reset(program.start);
  reset_state();
  headless::record("");
  const double end = program.start + 240;
  highest = 0;
  headless::on_read_key([&] {
    const Context context = long_play::screen_context();
    highest = std::max<int>(highest, level);
    if (headless::now() <= end) {
      return context == Context::frame ? long_play::play_frame(player) : long_play::answer(player, context);
    }
    // A quitting key is typed only once none is waiting or scripted, so each one is chosen from
    // the screen that the last one led to.
    if (headless::keys_waiting() == 0 && headless::keys_scripted() == 0) {
      headless::type_after(0.3, context == Context::frame ? headless::escape() : "y");
    }
  });
  const std::string ending = headless::play_to_the_end(run_game);
  // The hook holds references to this function's locals, so it must be gone before they are.
  headless::on_read_key(nullptr);
  return ending == "ended 0" ? headless::recorded() : "";
}

}  // namespace

std::string reaching(int wanted) {
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    int highest = 0;
    std::string text = recorded_game(seed, highest);
    if (!text.empty() && highest >= wanted) return text;
  }
  return "";
}

}  // namespace level_recording
