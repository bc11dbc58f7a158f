#include "screen/window/sdl_pad_mapping.h"

namespace sdl_pad_mapping {
namespace {

// An axis runs from -32768 to 32767.
constexpr int pushed = 16384;
constexpr int let_go = 12288;

const std::string up = "\xFFH";
const std::string down = "\xFFP";
const std::string left = "\xFFK";
const std::string right = "\xFFM";
const std::string harmless = " ";

// Far enough from rest: past `pushed` while let go, still past `let_go`
// while pushed.
bool held_past(bool was_held, int distance) { return distance >= (was_held ? let_go : pushed); }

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
      return "B";  // the bomb
    case SDL_CONTROLLER_BUTTON_Y:
      return "Y";
    case SDL_CONTROLLER_BUTTON_B:
      return "N";
    case SDL_CONTROLLER_BUTTON_START:
      return "\x1B";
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
