// The page's keyboard: key presses into the game's queue, the page's
// shortcuts to the page.
#pragma once

#include <string>

namespace web_input {

// Listens to the keys pressed anywhere on the page.
void start();

// From now on the game hears no key; Enter starts it again.
void stop_game_keys();

// A key from a gamepad, into the game's queue like a pressed key's. Once
// the game has ended, Start (Escape) starts it again.
void send_pad_key(const std::string& key);

// A key from the page's touch controls; none once the game has ended.
void send_touch_key(const std::string& key);

}  // namespace web_input

// Called by the page's touch controls: a key as one byte, or two for a
// named key (255 and its letter; `second` 0 when there is none).
extern "C" void web_touch_key(int first, int second);
