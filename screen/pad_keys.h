// What a game controller's controls press, wherever it is read (the window
// through SDL, the page through the browser): the keyboard's own keys, so
// the rules see nothing new. Controls go by the browser's standard gamepad
// layout, which SDL's game controllers map onto; a held direction repeats
// as a held key does. Pure rules over readings, knowing nothing of SDL or
// the browser.
#pragma once

#include <string>
#include <vector>

#include "screen/keys.h"

namespace pad_keys {

// The D-pad and the left stick.
inline const std::string up = keys::named_key(keys::named::up);
inline const std::string down = keys::named_key(keys::named::down);
inline const std::string left = keys::named_key(keys::named::left);
inline const std::string right = keys::named_key(keys::named::right);

// The face buttons and Start.
inline const std::string bomb = "B";       // south: A, Cross
inline const std::string yes = "Y";        // north: Y, Triangle
inline const std::string no = "N";         // east: B, Circle
inline const std::string escape = "\x1B";  // Start

// Every button the game has no use for (Back excepted, which sends
// nothing): a key that ends a wait for one and does nothing in play.
inline const std::string harmless = " ";

// The standard layout's buttons the game tells apart.
namespace button {
constexpr int south = 0;
constexpr int east = 1;
constexpr int west = 2;
constexpr int north = 3;
constexpr int left_shoulder = 4;
constexpr int right_shoulder = 5;
constexpr int left_trigger = 6;
constexpr int right_trigger = 7;
constexpr int back = 8;
constexpr int start = 9;
constexpr int left_stick = 10;
constexpr int right_stick = 11;
constexpr int dpad_up = 12;
constexpr int dpad_down = 13;
constexpr int dpad_left = 14;
constexpr int dpad_right = 15;
constexpr int guide = 16;
constexpr int count = 17;  // any further button is one more the game has no use for
}  // namespace button

// A stick or a trigger, as a share of its travel, counts as pushed from
// half way and as let go below three eighths, so one resting near half way
// does not chatter.
constexpr double pushed = 0.5;
constexpr double let_go_below = 0.375;
constexpr bool held_past(bool was_held, double travel) { return travel >= (was_held ? let_go_below : pushed); }

// How a held direction repeats.
struct Repeat {
  bool on = true;
  double delay_ms = 660;    // from the press to the first repeat
  double interval_ms = 40;  // between repeats
};
// Where the desktop does not say: as the X server repeats a held key by
// default, 660 ms, then 25 a second.
constexpr Repeat default_repeat{};

// The key a button sends when pressed, by its index in the standard
// layout; "" for Back, which sends nothing. Buttons the game has no use
// for send a space, which ends a wait for a key and does nothing in play.
std::string button_key(int button);

// One pad's controls at one moment, by the standard layout's indices.
struct Reading {
  std::vector<bool> pressed;   // each button
  std::vector<double> values;  // each button's travel, 0 to 1 (the triggers' matter)
  double stick_x = 0;          // the left stick, -1 (left) to 1
  double stick_y = 0;          // -1 (up) to 1
};

// Every pad read, and the directions held on them. Times in milliseconds.
class Pads {
 public:
  void set_repeat(const Repeat& repeat) { repeat_ = repeat; }

  // The pad `pad` (any number that names it) as read at `now`; adds the
  // keys its changes send to `keys`. A pad read for the first time starts
  // from rest, so the press that made it known counts.
  void read(int pad, const Reading& reading, double now, std::vector<std::string>& keys);

  // The pad has gone: whatever it held is let go.
  void forget(int pad, double now);

  // Adds the repeat of the newest held direction to `keys` when it is due.
  void repeat(double now, std::vector<std::string>& keys);

  // Whether a repeat will come, and when.
  bool repeating() const { return repeat_.on && !holds_.empty(); }
  double next_repeat() const { return next_repeat_; }

 private:
  struct Pad {
    int index;
    std::vector<bool> buttons;  // pressed, as last read
    int stick[2];               // left stick's x and y: -1, 0, 1
    bool trigger[2];
  };
  // A direction held on some pad. The newest held repeats, as a keyboard
  // repeats the key pressed last; when it is let go, the one held before it
  // goes on.
  struct Hold {
    int pad;
    int source;  // a D-pad button's index, or the stick's axis
    std::string key;
  };

  Pad& pad_at(int index);
  void press(int pad, int source, const std::string& key, double now, std::vector<std::string>& keys);
  void let_go(int pad, int source, double now);

  Repeat repeat_ = default_repeat;
  std::vector<Pad> pads_;
  std::vector<Hold> holds_;
  double next_repeat_ = 0;
};

}  // namespace pad_keys
