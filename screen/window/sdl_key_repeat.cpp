#include "screen/window/sdl_key_repeat.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstring>
#include <optional>

namespace sdl_key_repeat {
namespace {

// SDL loads Xlib itself when it runs on X; asking through the same library
// at run time keeps the game free of a link to it.
struct Xlib {
  void* library = nullptr;
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XkbGetAutoRepeatRate) get_rate = nullptr;
  decltype(&XGetKeyboardControl) get_control = nullptr;
};

template <typename Function>
void load(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
}

bool load_xlib(Xlib& xlib) {
  xlib.library = SDL_LoadObject("libX11.so.6");
  if (xlib.library == nullptr) return false;
  load(xlib.library, "XOpenDisplay", xlib.open_display);
  load(xlib.library, "XCloseDisplay", xlib.close_display);
  load(xlib.library, "XkbGetAutoRepeatRate", xlib.get_rate);
  load(xlib.library, "XGetKeyboardControl", xlib.get_control);
  return xlib.open_display && xlib.close_display && xlib.get_rate && xlib.get_control;
}

// The repeat of the X server the window is on; none when it cannot be asked.
std::optional<Repeat> ask_x_server() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return std::nullopt;
  Xlib xlib;
  std::optional<Repeat> repeat;
  if (load_xlib(xlib)) {
    if (Display* display = xlib.open_display(nullptr)) {
      unsigned delay = 0;
      unsigned interval = 0;
      XKeyboardState state{};
      if (xlib.get_rate(display, XkbUseCoreKbd, &delay, &interval) && interval > 0) {
        xlib.get_control(display, &state);
        repeat = Repeat{state.global_auto_repeat == AutoRepeatModeOn, static_cast<double>(delay),
                        static_cast<double>(interval)};
      }
      xlib.close_display(display);
    }
  }
  if (xlib.library != nullptr) SDL_UnloadObject(xlib.library);
  return repeat;
}

}  // namespace

Repeat desktop_repeat() {
  static const Repeat repeat = ask_x_server().value_or(pad_keys::default_repeat);
  return repeat;
}

}  // namespace sdl_key_repeat
