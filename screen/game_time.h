// The game's time can be held: while it is, clock_seconds() waits, and the
// time held never counts, so the game stands still wherever it was (the
// terminal holds it while it is too small to show the screen).
#pragma once

namespace game_time {

void hold(bool held);

}  // namespace game_time
