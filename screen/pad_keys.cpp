/*
 * Turns successive readings of game controllers into key texts by comparing each reading with the
 * state kept for the same pad. read() sends a key when a control becomes pressed, and a direction
 * also joins one list of holds shared by all pads. The last entry of that list is the one repeat()
 * sends again once next_repeat_ is reached, so read(), forget() and repeat() must be given times
 * from the same clock.
 */
#include "screen/pad_keys.h"

#include <algorithm>
#include <cmath>

namespace pad_keys {
namespace {

using namespace button;

// The stick's axes as sources of a held direction, apart from the buttons.
constexpr int stick_source = 100;

bool is_direction(int button) { return button >= dpad_up && button <= dpad_right; }

bool is_trigger(int button) { return button == left_trigger || button == right_trigger; }

// An axis as -1, 0 or 1; a reading that is not a number is at rest.
int stick_direction(int previous, double value) {
  if (!std::isfinite(value)) return 0;
  const int side = value < 0 ? -1 : 1;
  // The lower threshold applies only to the side already held: after 0.6, a reading of 0.4 still
  // counts, while from rest or from the other side it does not.
  return held_past(previous == side, std::fabs(value)) ? side : 0;
}

}  // namespace

std::string button_key(int button) {
  switch (button) {
    case dpad_up:
      return up;
    case dpad_down:
      return down;
    case dpad_left:
      return left;
    case dpad_right:
      return right;
    case south:
      return bomb;
    case north:
      return yes;
    case east:
      return no;
    case start:
      return escape;
    case back:
      return "";
    default:
      return harmless;
  }
}

Pads::Pad& Pads::pad_at(int index) {
  for (Pad& pad : pads_) {
    if (pad.index == index) return pad;
  }
  return pads_.emplace_back(Pad{index, {}, {0, 0}, {false, false}});
}

void Pads::press(int pad, int source, const std::string& key, double now, std::vector<std::string>& keys) {
  // An older hold from the same source goes first, so each source is held once and the new one
  // stands last, as the newest.
  std::erase_if(holds_, [&](const Hold& hold) { return hold.pad == pad && hold.source == source; });
  holds_.push_back(Hold{pad, source, key});
  keys.push_back(key);
  next_repeat_ = now + repeat_.delay_ms;
}

void Pads::let_go(int pad, int source, double now) {
  // A negative source matches everything the pad holds, which is how forget() uses it.
  const auto held = [&](const Hold& hold) { return hold.pad == pad && (source < 0 || hold.source == source); };
  // Must be asked before the erasing. Letting go of an older hold leaves the repeat time alone;
  // letting go of the newest makes the one before it repeat after an interval, not the longer
  // first delay.
  const bool newest = !holds_.empty() && held(holds_.back());
  std::erase_if(holds_, held);
  if (newest) next_repeat_ = now + repeat_.interval_ms;
}

void Pads::read(int index, const Reading& reading, double now, std::vector<std::string>& keys) {
  Pad& pad = pad_at(index);
  // Only ever grows: buttons absent from a shorter reading keep their last state.
  pad.buttons.resize(std::max(pad.buttons.size(), reading.pressed.size()), false);
  for (std::size_t i = 0; i < reading.pressed.size(); ++i) {
    const int button = static_cast<int>(i);
    if (is_trigger(button)) continue;
    const bool down = reading.pressed[i];
    if (down == pad.buttons[i]) continue;
    pad.buttons[i] = down;
    if (is_direction(button)) {
      if (down) {
        press(index, button, button_key(button), now, keys);
      } else {
        let_go(index, button, now);
      }
    } else if (down && !button_key(button).empty()) {
      keys.push_back(button_key(button));
    }
  }
  for (int side = 0; side < 2; ++side) {
    const std::size_t button = side == 0 ? left_trigger : right_trigger;
    // Triggers go by their travel, not by `pressed`; one with no value counts as at rest.
    const double value = button < reading.values.size() ? reading.values[button] : 0;
    const bool held = std::isfinite(value) && held_past(pad.trigger[side], value);
    if (held && !pad.trigger[side]) keys.push_back(harmless);
    pad.trigger[side] = held;
  }
  const double axes[2] = {reading.stick_x, reading.stick_y};
  for (int axis = 0; axis < 2; ++axis) {
    int& direction = pad.stick[axis];
    const int pointing = stick_direction(direction, axes[axis]);
    if (pointing == direction) continue;
    // A stick swung straight from left to right lets go of left before right is pressed.
    if (direction != 0) let_go(index, stick_source + axis, now);
    direction = pointing;
    if (pointing != 0) {
      const std::string& key = axis == 0 ? (pointing < 0 ? left : right) : (pointing < 0 ? up : down);
      press(index, stick_source + axis, key, now, keys);
    }
  }
}

void Pads::forget(int index, double now) {
  let_go(index, -1, now);
  std::erase_if(pads_, [index](const Pad& pad) { return pad.index == index; });
}

void Pads::repeat(double now, std::vector<std::string>& keys) {
  if (!repeating() || now < next_repeat_) return;
  keys.push_back(holds_.back().key);
  // Counted from the due time, so a late call does not slow the pace: with 40 ms between repeats,
  // one due at 1000 and sent at 1010 is followed at 1040. Sent at 1100 instead, the next is at
  // 1140.
  next_repeat_ += repeat_.interval_ms;
  // After a stall (a hidden tab has no animation frames), one repeat, not a
  // burst of them.
  if (now >= next_repeat_) next_repeat_ = now + repeat_.interval_ms;
}

}  // namespace pad_keys
