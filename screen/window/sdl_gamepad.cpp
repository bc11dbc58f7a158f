#include "screen/window/sdl_gamepad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/pad_keys.h"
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

struct Pad {
  SDL_GameController* controller;
  SDL_JoystickID id;
  pad_keys::Reading reading;  // as its events leave it
};

struct State {
  bool started = false;
  bool watcher = false;
  bool all_watched = true;
  std::vector<Pad> pads;
  pad_keys::Pads keys;  // what the controls press, and the held direction's repeat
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

double now_ms() { return static_cast<double>(SDL_GetTicks64()); }

void send(const std::vector<std::string>& sent) {
  for (const std::string& key : sent) keys::push(key);
}

// A controller's reading changed: the keys its change presses.
void read(Pad& pad) {
  std::vector<std::string> sent;
  state.keys.read(pad.id, pad.reading, now_ms(), sent);
  send(sent);
}

void add_pad(int device) {
  if (!SDL_IsGameController(device)) return;
  if (find_pad(SDL_JoystickGetDeviceInstanceID(device)) != nullptr) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  Pad& pad = state.pads.emplace_back(Pad{controller, id, {}});
  pad.reading.pressed.assign(pad_keys::button::count + SDL_CONTROLLER_BUTTON_MAX, false);
  pad.reading.values.assign(pad.reading.pressed.size(), 0.0);
  read(pad);  // known from rest, as its events then tell
  state.keys.set_repeat(sdl_key_repeat::desktop_repeat());
  watch_pads();
}

void remove_pad(SDL_JoystickID id) {
  Pad* pad = find_pad(id);
  if (pad == nullptr) return;
  state.keys.forget(id, now_ms());
  SDL_GameControllerClose(pad->controller);
  std::erase_if(state.pads, [id](const Pad& each) { return each.id == id; });
  watch_pads();
}

void button(const SDL_ControllerButtonEvent& event) {
  Pad* pad = find_pad(event.which);
  const int which = sdl_pad_mapping::standard_button(static_cast<SDL_GameControllerButton>(event.button));
  if (pad == nullptr || which < 0 || which >= static_cast<int>(pad->reading.pressed.size())) return;
  pad->reading.pressed[static_cast<std::size_t>(which)] = event.state == SDL_PRESSED;
  read(*pad);
}

void axis(const SDL_ControllerAxisEvent& event) {
  Pad* pad = find_pad(event.which);
  if (pad == nullptr) return;
  pad_keys::Reading& reading = pad->reading;
  switch (event.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      reading.stick_x = sdl_pad_mapping::stick_travel(event.value);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      reading.stick_y = sdl_pad_mapping::stick_travel(event.value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      reading.values[pad_keys::button::left_trigger] = sdl_pad_mapping::trigger_travel(event.value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      reading.values[pad_keys::button::right_trigger] = sdl_pad_mapping::trigger_travel(event.value);
      break;
    default:
      return;
  }
  read(*pad);
}

void look_for_devices() {
  const Uint32 now = SDL_GetTicks();
  state.look_until = now + look_for_ms;
  state.next_look = now + look_again_ms;
}

void send_repeat() {
  std::vector<std::string> sent;
  state.keys.repeat(now_ms(), sent);
  send(sent);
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
  send_repeat();
}

int ms_until_due() {
  if (!state.started) return -1;
  const Uint32 now = SDL_GetTicks();
  int due = -1;
  const auto earliest = [&due](int ms) { due = due < 0 ? ms : std::min(due, ms); };
  if (state.keys.repeating()) {
    const double ahead = state.keys.next_repeat() - now_ms();
    earliest(ahead <= 0 ? 0 : static_cast<int>(std::ceil(ahead)));
  }
  if (!state.all_watched && !state.pads.empty()) earliest(static_cast<int>(poll_ms));
  if (!state.watcher || !passed(now, state.look_until)) earliest(ms_until(now, state.next_look));
  return due;
}

}  // namespace sdl_gamepad
