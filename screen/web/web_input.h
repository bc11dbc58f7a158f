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

}  // namespace web_input
