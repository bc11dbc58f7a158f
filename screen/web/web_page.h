// The calls from the front end into the page's script (page.js): the only
// JavaScript the C++ side knows of.
#pragma once

#include <string>

namespace web_page {

// Rests until `milliseconds` have passed (never, when negative) or, with
// `keys_wake`, until a key arrives. Yields to the browser meanwhile.
void rest(double milliseconds, bool keys_wake);

// Never returns, and the game's code never runs again: the page stays as it is.
[[noreturn]] void stop_forever();

// A key went into the queue: wakes a rest that keys may end.
void key_arrived(const std::string& key);

// The picture changed: the page presents it at its next animation frame.
void picture_changed();

// Milliseconds of the system clock, whole.
double now_milliseconds();

void toggle_full_screen();
void toggle_shape();
void hide_pointer();

// The game has ended: the page says so and offers to start again.
void show_ended();
void restart();

}  // namespace web_page
