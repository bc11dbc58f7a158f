#include "screen/window/sdl_video_drivers.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace sdl_video_drivers {
namespace {

bool shows_nothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

bool wayland_named() { return std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr; }

}  // namespace

std::string screen_drivers() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view driver = SDL_GetVideoDriver(i);
    if (shows_nothing(driver) || (driver == "wayland" && !wayland_named())) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
  }
  return drivers;
}

bool start(std::string& why) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // A window's own surface is the window system's, never a GL texture: the
  // game draws into it only where GL would be software (sdl_drawing_choice.h).
  // SDL reads this as its video starts; the player's environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named != nullptr && *named != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = SDL_GetError();
    return false;
  }
  const std::string drivers = screen_drivers();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (!drivers.empty() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  why = drivers.empty() ? "SDL has no video driver for a screen" : "tried " + drivers;
  return false;
}

}  // namespace sdl_video_drivers
