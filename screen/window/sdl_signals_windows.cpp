// Windows has no such signals to hold: closing the console ends the
// program as the system does.
#include <cstdlib>

#include "screen/window/sdl_signals.h"

namespace sdl_signals {

void hold() {}
void release() {}
void watch() {}
void end_by(int signal) { std::_Exit(128 + signal); }

}  // namespace sdl_signals
