#include "screen/web/web_gamepad.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/pad_keys.h"
#include "screen/web/web_input.h"
#include "screen/web/web_page.h"

namespace {

// The touch D-pad is read as one more pad, so that it repeats exactly as a
// pad's does; the browser never numbers a pad below 0.
constexpr int touch_pad = -1;
constexpr int standard_buttons = pad_keys::button::count;

pad_keys::Pads pads;
std::vector<long> connected;  // the pads' places in the browser's list
int touch_button = -1;        // the D-pad button a touch holds
bool reading = false;         // an animation frame loop runs
bool told_pad_played = false;

// Pads the browser cannot map to the standard layout are read by its
// indices all the same: most put the face buttons first and the left stick
// on the first two axes.
pad_keys::Reading reading_of(const EmscriptenGamepadEvent& pad) {
  pad_keys::Reading out;
  const int buttons = std::clamp(pad.numButtons, 0, 64);
  for (int i = 0; i < buttons; ++i) {
    out.pressed.push_back(pad.digitalButton[i] != 0);
    out.values.push_back(pad.analogButton[i]);
  }
  if (pad.numAxes >= 2) {
    out.stick_x = pad.axis[0];
    out.stick_y = pad.axis[1];
  }
  return out;
}

pad_keys::Reading touch_reading() {
  pad_keys::Reading out;
  out.pressed.assign(standard_buttons, false);
  out.values.assign(standard_buttons, 0.0);
  if (touch_button >= 0 && touch_button < standard_buttons) {
    out.pressed[static_cast<std::size_t>(touch_button)] = true;
    out.values[static_cast<std::size_t>(touch_button)] = 1.0;
  }
  return out;
}

void send(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) web_input::send_pad_key(key);
}

void read_pads(double now, std::vector<std::string>& keys) {
  if (connected.empty() || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  static EmscriptenGamepadEvent pad;  // 1.5 KB: kept off the small stack
  const std::size_t before = keys.size();
  for (const long index : connected) {
    if (emscripten_get_gamepad_status(static_cast<int>(index), &pad) != EMSCRIPTEN_RESULT_SUCCESS) continue;
    pads.read(static_cast<int>(index), reading_of(pad), now, keys);
  }
  if (keys.size() > before && !told_pad_played) {
    told_pad_played = true;
    web_page::pad_played();
  }
}

EM_BOOL on_frame(double now, void*) {
  if (connected.empty() && touch_button < 0) {
    reading = false;
    return EM_FALSE;
  }
  std::vector<std::string> keys;
  read_pads(now, keys);
  pads.repeat(now, keys);
  send(keys);
  return EM_TRUE;
}

void read_every_frame() {
  if (reading) return;
  reading = true;
  emscripten_request_animation_frame_loop(on_frame, nullptr);
}

EM_BOOL on_connected(int, const EmscriptenGamepadEvent* pad, void*) {
  if (std::find(connected.begin(), connected.end(), pad->index) == connected.end()) connected.push_back(pad->index);
  read_every_frame();
  return EM_FALSE;
}

EM_BOOL on_disconnected(int, const EmscriptenGamepadEvent* pad, void*) {
  std::erase(connected, pad->index);
  pads.forget(static_cast<int>(pad->index), emscripten_get_now());
  return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_gamepad_listen(int listen) {
  if (listen != 0) {
    emscripten_set_gamepadconnected_callback(nullptr, false, on_connected);
    emscripten_set_gamepaddisconnected_callback(nullptr, false, on_disconnected);
    return;
  }
  emscripten_set_gamepadconnected_callback(nullptr, false, nullptr);
  emscripten_set_gamepaddisconnected_callback(nullptr, false, nullptr);
  const double now = emscripten_get_now();
  for (const long index : connected) pads.forget(static_cast<int>(index), now);
  connected.clear();
  told_pad_played = false;
}

void web_gamepad::start() {
  if (web_page::pads_wanted()) web_gamepad_listen(1);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_direction(int button) {
  touch_button = button;
  std::vector<std::string> keys;
  pads.read(touch_pad, touch_reading(), emscripten_get_now(), keys);
  send(keys);
  if (touch_button >= 0) read_every_frame();
}
