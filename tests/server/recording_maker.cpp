#include "tests/server/recording_maker.h"

#include <cstdio>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/player.h"
#include "tests/long_play/screen_context.h"
#include "tests/long_play/script.h"

namespace recording_maker {
namespace {

using long_play::Context;

// Past its time the game is ended as a player would end it.
void wind_down(Context context) {
  // The callback runs at each read, so without this check more keys would pile up before the game
  // took the first.
  if (headless::keys_waiting() > 0 || headless::keys_scripted() > 0) return;
  switch (context) {
    case Context::frame:
      headless::type_after(0.3, headless::escape());
      break;
    case Context::quit_question:
      headless::type_after(0.5, "y");
      break;
    case Context::game_over:
      headless::type_after(1.0, "n");
      break;
    default:
      headless::type_after(0.5, " ");
  }
}

}  // namespace

std::string play(std::uint32_t seed, double seconds, const std::string& arguments) {
  long_play::Player player = long_play::make_player(seed);
  long_play::Program program{1000.0 + seed * 7919 % 100000, 0, 0, 0.001, {}};
  player.program = &program;
  headless::reset(program.start);
  headless::set_arguments(arguments);
  reset_state();
  headless::record(arguments);
  const double end = program.start + seconds;
  headless::on_read_key([&] {
    const Context context = long_play::screen_context();
    if (headless::now() > end) return wind_down(context);
    if (context == Context::frame) {
      long_play::play_frame(player);
    } else {
      long_play::answer(player, context);
    }
  });
  const std::string ending = headless::play_to_the_end(run_game);
  headless::on_read_key(nullptr);
  if (ending != "ended 0") std::fprintf(stderr, "seed %u: %s\n", seed, ending.c_str());
  return ending == "ended 0" ? headless::recorded() : "";
}

}  // namespace recording_maker
