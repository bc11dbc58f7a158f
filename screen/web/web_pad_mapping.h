// What a gamepad's controls mean to the game in the page: the window's
// mapping, over the browser's standard gamepad layout. Pure rules over
// readings the page takes once an animation frame; knows nothing of the
// browser itself.
#pragma once

#include <string>
#include <vector>

#include "screen/pad_keys.h"

namespace web_pad_mapping {

// A held direction repeats as the desktop repeats a held key by default.
constexpr double repeat_delay_ms = pad_keys::repeat_delay_ms;
constexpr double repeat_interval_ms = pad_keys::repeat_interval_ms;

// One pad's controls at one moment, by the standard layout's indices.
struct Reading {
  std::vector<bool> pressed;   // each button as the browser sees it
  std::vector<double> values;  // each button's travel, 0 to 1 (the triggers' matter)
  double stick_x = 0;          // the left stick, -1 (left) to 1
  double stick_y = 0;          // -1 (up) to 1
};

// The key a button sends when pressed, by its index in the standard
// layout; "" for Back, which sends nothing. Buttons the game has no use
// for send a space, which ends a wait for a key and does nothing in play.
std::string button_key(int button);

// Every pad the page reads, and the directions held on them.
class Pads {
 public:
  // The pad at `pad` (its place in the browser's list) as read at `now`;
  // adds the keys its changes send to `keys`. A pad read for the first time
  // starts from rest, so the press that made the browser show it counts.
  void read(int pad, const Reading& reading, double now, std::vector<std::string>& keys);

  // The pad has gone: whatever it held is let go.
  void forget(int pad, double now);

  // Adds the repeat of the newest held direction to `keys` when it is due.
  void repeat(double now, std::vector<std::string>& keys);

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

  std::vector<Pad> pads_;
  std::vector<Hold> holds_;
  double next_repeat_ = 0;
};

}  // namespace web_pad_mapping
