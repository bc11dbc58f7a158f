// Windows' keyboard settings (Control Panel, Keyboard): a delay of 0 to 3,
// a quarter of a second each from 250 ms, and a speed of 0 to 31, from about
// 2.5 to about 30 repeats a second.
#include <windows.h>

#include "screen/window/sdl_key_repeat.h"

namespace sdl_key_repeat {
namespace {

Repeat ask_windows() {
  int delay = 0;
  DWORD speed = 0;
  if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ||
      !SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0))
    return pad_keys::default_repeat;
  const double per_second = 2.5 + 27.5 * static_cast<double>(speed) / 31.0;
  return Repeat{true, 250.0 * (delay + 1), 1000.0 / per_second};
}

}  // namespace

Repeat desktop_repeat() {
  static const Repeat repeat = ask_windows();
  return repeat;
}

}  // namespace sdl_key_repeat
