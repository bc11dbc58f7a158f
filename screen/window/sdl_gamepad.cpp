#include "screen/window/sdl_gamepad.h"

#include <algorithm>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/window/sdl_key_repeat.h"
#include "screen/window/sdl_pad_mapping.h"
#include "screen/window/sdl_pad_watch.h"

namespace sdl_gamepad {
namespace {

// A controller the watcher cannot wake on (SDL's virtual ones) is read this
// often; SDL's own wait would read every millisecond.
constexpr Uint32 poll_ms = 10;
// After a device came or went, SDL may learn of it a little later than the
// device folder shows it: look again now and then for a while.
constexpr Uint32 look_again_ms = 250;
constexpr Uint32 look_for_ms = 2000;
// Without a watcher, a controller plugged in is found within this.
constexpr Uint32 unwatched_look_ms = 1000;

// A stick's axis as a held direction: 100 plus the axis, apart from the
// D-pad's buttons.
constexpr int stick_source = 100;

struct Pad {
  SDL_GameController* controller;
  SDL_JoystickID id;
  int stick[2];  // left stick's x and y: -1, 0, 1
  bool trigger[2];
};

// A direction held on some controller. The newest held repeats, as a
// keyboard repeats the key pressed last; when it is let go, the one held
// before it goes on.
struct Hold {
  SDL_JoystickID pad;
  int source;
  std::string key;
};

struct State {
  bool started = false;
  bool watcher = false;
  bool all_watched = true;
  std::vector<Pad> pads;
  std::vector<Hold> holds;
  sdl_key_repeat::Repeat repeat = sdl_key_repeat::x_defaults;
  Uint32 next_repeat = 0;
  Uint32 look_until = 0;
  Uint32 next_look = 0;
};

State state;

bool passed(Uint32 now, Uint32 moment) { return static_cast<Sint32>(now - moment) >= 0; }

int ms_until(Uint32 now, Uint32 moment) { return passed(now, moment) ? 0 : static_cast<int>(moment - now); }

Pad* find_pad(SDL_JoystickID id) {
  for (Pad& pad : state.pads) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

void watch_pads() {
  std::vector<std::string> paths;
  for (const Pad& pad : state.pads) {
    const char* path = SDL_JoystickPath(SDL_GameControllerGetJoystick(pad.controller));
    paths.emplace_back(path != nullptr ? path : "");
  }
  state.all_watched = state.watcher && sdl_pad_watch::watch(paths);
}

void press(SDL_JoystickID pad, int source, const std::string& key) {
  std::erase_if(state.holds, [&](const Hold& hold) { return hold.pad == pad && hold.source == source; });
  state.holds.push_back(Hold{pad, source, key});
  keys::push(key);
  state.next_repeat = SDL_GetTicks() + static_cast<Uint32>(state.repeat.delay_ms);
}

void let_go(SDL_JoystickID pad, int source) {
  const auto held = [&](const Hold& hold) { return hold.pad == pad && (source < 0 || hold.source == source); };
  const bool newest = !state.holds.empty() && held(state.holds.back());
  std::erase_if(state.holds, held);
  if (newest) state.next_repeat = SDL_GetTicks() + static_cast<Uint32>(state.repeat.interval_ms);
}

void add_pad(int device) {
  if (!SDL_IsGameController(device)) return;
  if (find_pad(SDL_JoystickGetDeviceInstanceID(device)) != nullptr) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  state.pads.push_back(Pad{controller, id, {0, 0}, {false, false}});
  state.repeat = sdl_key_repeat::desktop_repeat();
  watch_pads();
}

void remove_pad(SDL_JoystickID id) {
  Pad* pad = find_pad(id);
  if (pad == nullptr) return;
  let_go(id, -1);
  SDL_GameControllerClose(pad->controller);
  std::erase_if(state.pads, [id](const Pad& each) { return each.id == id; });
  watch_pads();
}

void button(const SDL_ControllerButtonEvent& event) {
  const auto which = static_cast<SDL_GameControllerButton>(event.button);
  if (find_pad(event.which) == nullptr) return;
  const bool down = event.state == SDL_PRESSED;
  if (sdl_pad_mapping::is_direction(which)) {
    if (down) {
      press(event.which, which, sdl_pad_mapping::button_key(which));
    } else {
      let_go(event.which, which);
    }
    return;
  }
  const std::string key = sdl_pad_mapping::button_key(which);
  if (down && !key.empty()) keys::push(key);
}

void stick(Pad& pad, SDL_GameControllerAxis axis, Sint16 value) {
  int& direction = pad.stick[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
  const int pointing = sdl_pad_mapping::stick_direction(direction, value);
  if (pointing == direction) return;
  if (direction != 0) let_go(pad.id, stick_source + axis);
  direction = pointing;
  if (pointing != 0) press(pad.id, stick_source + axis, sdl_pad_mapping::stick_key(axis, pointing));
}

void trigger(Pad& pad, SDL_GameControllerAxis axis, Sint16 value) {
  bool& pressed = pad.trigger[axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1];
  const bool held = sdl_pad_mapping::trigger_pressed(pressed, value);
  if (held && !pressed) keys::push(sdl_pad_mapping::trigger_key());
  pressed = held;
}

void axis(const SDL_ControllerAxisEvent& event) {
  Pad* pad = find_pad(event.which);
  if (pad == nullptr) return;
  const auto which = static_cast<SDL_GameControllerAxis>(event.axis);
  if (which == SDL_CONTROLLER_AXIS_LEFTX || which == SDL_CONTROLLER_AXIS_LEFTY) stick(*pad, which, event.value);
  if (which == SDL_CONTROLLER_AXIS_TRIGGERLEFT || which == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    trigger(*pad, which, event.value);
  }
}

void look_for_devices() {
  const Uint32 now = SDL_GetTicks();
  state.look_until = now + look_for_ms;
  state.next_look = now + look_again_ms;
}

void send_repeat(Uint32 now) {
  if (state.holds.empty() || !state.repeat.on || !passed(now, state.next_repeat)) return;
  keys::push(state.holds.back().key);
  state.next_repeat += static_cast<Uint32>(state.repeat.interval_ms);
  // After a stall, one repeat, not a burst of them.
  if (passed(now, state.next_repeat)) state.next_repeat = now + static_cast<Uint32>(state.repeat.interval_ms);
}

}  // namespace

void start() {
  // The event loop reads the controllers itself, and only when they have
  // something to say; SDL's wait would read them every millisecond.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  state.started = true;
  state.watcher = sdl_pad_watch::start();
  if (!state.watcher) state.next_look = SDL_GetTicks() + unwatched_look_ms;
}

bool handle(const SDL_Event& event) {
  if (sdl_pad_watch::is_wake(event)) {
    const sdl_pad_watch::News news = sdl_pad_watch::take_news();
    if (news.devices_changed) look_for_devices();
    if (news.node_lost) state.all_watched = false;  // until the controllers change
    return true;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      add_pad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove_pad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(event.cbutton);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      axis(event.caxis);
      return true;
    default:
      return false;
  }
}

void update() {
  if (!state.started) return;
  Uint32 now = SDL_GetTicks();
  // With no controller, SDL has nothing to read until the watcher sees a
  // device come (controllers there at the start are found as SDL starts).
  const bool looking = !state.watcher || !passed(now, state.look_until);
  if (state.pads.empty() && !looking) return;
  SDL_GameControllerUpdate();
  now = SDL_GetTicks();
  if (passed(now, state.next_look)) {
    if (!state.watcher) {
      state.next_look = now + unwatched_look_ms;
    } else if (!passed(now, state.look_until)) {
      state.next_look = now + look_again_ms;
    }
  }
  send_repeat(now);
}

int ms_until_due() {
  if (!state.started) return -1;
  const Uint32 now = SDL_GetTicks();
  int due = -1;
  const auto earliest = [&due](int ms) { due = due < 0 ? ms : std::min(due, ms); };
  if (!state.holds.empty() && state.repeat.on) earliest(ms_until(now, state.next_repeat));
  if (!state.all_watched && !state.pads.empty()) earliest(static_cast<int>(poll_ms));
  if (!state.watcher || !passed(now, state.look_until)) earliest(ms_until(now, state.next_look));
  return due;
}

}  // namespace sdl_gamepad
