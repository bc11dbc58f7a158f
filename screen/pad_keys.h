// What a game controller's controls press, wherever it is read (the window
// through SDL, the page through the browser): the keyboard's own keys, so
// the rules see nothing new.
#pragma once

#include <string>

namespace pad_keys {

// The D-pad and the left stick.
inline const std::string up = "\xFFH";
inline const std::string down = "\xFFP";
inline const std::string left = "\xFFK";
inline const std::string right = "\xFFM";

// The face buttons and Start.
inline const std::string bomb = "B";       // south: A, Cross
inline const std::string yes = "Y";        // north: Y, Triangle
inline const std::string no = "N";         // east: B, Circle
inline const std::string escape = "\x1B";  // Start

// Every button the game has no use for (Back excepted, which sends
// nothing): a key that ends a wait for one and does nothing in play.
inline const std::string harmless = " ";

// A stick or a trigger, as a share of its travel, counts as pushed from
// half way and as let go below three eighths, so one resting near half way
// does not chatter.
constexpr double pushed = 0.5;
constexpr double let_go_below = 0.375;
constexpr bool held_past(bool was_held, double travel) { return travel >= (was_held ? let_go_below : pushed); }

// How a held direction repeats where the desktop does not say: as the X
// server repeats a held key by default, 660 ms, then 25 a second.
constexpr int repeat_delay_ms = 660;
constexpr int repeat_interval_ms = 1000 / 25;

}  // namespace pad_keys
