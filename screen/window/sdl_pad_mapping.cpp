#include "screen/window/sdl_pad_mapping.h"

#include "screen/pad_keys.h"

namespace sdl_pad_mapping {
namespace {

using pad_keys::down;
using pad_keys::harmless;
using pad_keys::left;
using pad_keys::right;
using pad_keys::up;

// An axis runs from -32768 to 32767: its distance from rest as a share of
// its travel.
bool held_past(bool was_held, int distance) { return pad_keys::held_past(was_held, distance / 32768.0); }

}  // namespace

std::string button_key(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return right;
    case SDL_CONTROLLER_BUTTON_A:
      return pad_keys::bomb;
    case SDL_CONTROLLER_BUTTON_Y:
      return pad_keys::yes;
    case SDL_CONTROLLER_BUTTON_B:
      return pad_keys::no;
    case SDL_CONTROLLER_BUTTON_START:
      return pad_keys::escape;
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_INVALID:
      return "";
    default:
      return harmless;
  }
}

bool is_direction(SDL_GameControllerButton button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

int stick_direction(int previous, Sint16 value) {
  const int distance = value < 0 ? -value : value;
  const int side = value < 0 ? -1 : 1;
  return held_past(previous == side, distance) ? side : 0;
}

std::string stick_key(SDL_GameControllerAxis axis, int direction) {
  if (direction == 0) return "";
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return direction < 0 ? left : right;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) return direction < 0 ? up : down;
  return "";
}

bool trigger_pressed(bool previous, Sint16 value) { return held_past(previous, value < 0 ? 0 : value); }

std::string trigger_key() { return harmless; }

}  // namespace sdl_pad_mapping
