// What the window and the terminal share as the desktop program's front
// ends: the recording's file, what is said once the screen has closed, and
// how a replay ends there.
#pragma once

#include <string>

#include "screen/front_end.h"

namespace desktop {

// Said on standard error once the screen has closed (the terminal's screen
// would swallow it before), each line after "gulpquest: ".
void say(const std::string& text);

// Each desktop front end's end begins here: a recording that could not be
// written is said, and the status to end with comes back.
int closing(int code);

// A replay is over: says how, keeps the last screen until a key unless it
// parted from its recording, and ends with 0 (1 where it parted).
[[noreturn]] void end_replay(const ReplayEnding& ending);

}  // namespace desktop
