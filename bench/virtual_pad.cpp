// Loaded into the real game with LD_PRELOAD by bench/pad_wakeups.sh, never
// linked into it: when the game starts its game controllers, plugs in
// GULPQUEST_VIRTUAL_PADS of SDL's virtual controllers; with
// GULPQUEST_PAD_NODE, gives them that file (a FIFO standing in for a real
// pad's device node) as theirs, so the game wakes on it as on a real pad.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

template <typename Function>
Function next_of(Function, const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void plug_in(int count) {
  for (int i = 0; i < count; ++i) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    // Triggers rest at the bottom of the range.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  }
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
  static const auto next = next_of(&SDL_InitSubSystem, "SDL_InitSubSystem");
  const int result = next(flags);
  const char* pads = std::getenv("GULPQUEST_VIRTUAL_PADS");
  if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0 && pads != nullptr) plug_in(std::atoi(pads));
  return result;
}

extern "C" const char* SDL_JoystickPath(SDL_Joystick* joystick) {
  static const auto next = next_of(&SDL_JoystickPath, "SDL_JoystickPath");
  const char* node = std::getenv("GULPQUEST_PAD_NODE");
  return node != nullptr ? node : next(joystick);
}
