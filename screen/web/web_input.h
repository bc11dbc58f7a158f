// The page's keyboard: key presses into the game's queue, the page's
// shortcuts to the page.
#pragma once

namespace web_input {

// Listens to the keys pressed anywhere on the page.
void start();

// From now on the game hears no key; Enter starts it again.
void stop_game_keys();

}  // namespace web_input
