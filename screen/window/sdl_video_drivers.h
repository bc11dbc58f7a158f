// Which of SDL's video drivers may open the game's screen.
#pragma once

#include <string>

namespace sdl_video_drivers {

// SDL's drivers in its own order, less those that show nobody anything
// (offscreen, dummy) and Wayland when no Wayland display is named (its
// library would complain on standard error); joined by commas, as
// SDL_HINT_VIDEODRIVER takes them. "" when none is left.
std::string screen_drivers();

// Starts SDL's video on a driver that shows a screen to someone, unless the
// player named one in SDL_VIDEODRIVER; true at once when it is running. On
// failure `why` says what was tried.
bool start(std::string& why);

}  // namespace sdl_video_drivers
