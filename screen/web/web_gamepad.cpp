#include "screen/web/web_gamepad.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/pad_keys.h"
#include "screen/web/web_input.h"

namespace web_gamepad {
namespace {

pad_keys::Pads pads;
std::vector<long> connected;  // the pads' places in the browser's list
bool reading = false;         // an animation frame loop runs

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

void send(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) web_input::send_pad_key(key);
}

EM_BOOL on_frame(double now, void*) {
  if (connected.empty() || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
    reading = false;
    return EM_FALSE;
  }
  std::vector<std::string> keys;
  static EmscriptenGamepadEvent pad;  // 1.5 KB: kept off the small stack
  for (const long index : connected) {
    if (emscripten_get_gamepad_status(static_cast<int>(index), &pad) != EMSCRIPTEN_RESULT_SUCCESS) continue;
    pads.read(static_cast<int>(index), reading_of(pad), now, keys);
  }
  pads.repeat(now, keys);
  send(keys);
  return EM_TRUE;
}

EM_BOOL on_connected(int, const EmscriptenGamepadEvent* pad, void*) {
  if (std::find(connected.begin(), connected.end(), pad->index) == connected.end()) connected.push_back(pad->index);
  if (!reading) {
    reading = true;
    emscripten_request_animation_frame_loop(on_frame, nullptr);
  }
  return EM_FALSE;
}

EM_BOOL on_disconnected(int, const EmscriptenGamepadEvent* pad, void*) {
  std::erase(connected, pad->index);
  pads.forget(static_cast<int>(pad->index), emscripten_get_now());
  return EM_FALSE;
}

}  // namespace

void start() {
  emscripten_set_gamepadconnected_callback(nullptr, false, on_connected);
  emscripten_set_gamepaddisconnected_callback(nullptr, false, on_disconnected);
}

}  // namespace web_gamepad
