#include "screen/headless/game_frame_loop.h"

#include <algorithm>
#include <optional>

#include "game/state.h"

namespace headless {
namespace {

// A frame of the loop that reads no key then changes nothing but its
// clocks: the monster step moves no one, the bomb tick counts nothing
// down, and the food shown again is the same item every frame.
bool idle() {
  const bool any_alive = std::any_of(monsters.begin(), monsters.end(), [](const Monster& m) { return m.dead == 0; });
  bool any_counting = false;
  for (std::int32_t i = 1; i <= bombs.last(); ++i) any_counting = any_counting || bombs[i].fuse >= 1;
  return !any_alive && !any_counting;
}

}  // namespace

session::FrameLoop game_frame_loop() {
  session::FrameLoop loop;
  loop.paces = {monster_pace, bomb_pace};
  loop.clocks = [] { return std::optional<session::FrameLoop::State>({{monster_clock, bomb_clock}, idle()}); };
  loop.set = [](const idle_frames::Clocks& clocks) {
    monster_clock = clocks.monster;
    bomb_clock = clocks.bomb;
  };
  return loop;
}

}  // namespace headless
