// Game controllers in the window: every controller SDL knows, plugged in
// before the start or during play, sends the game the keys a keyboard
// player would press, through the same key queue. A held direction repeats
// as a held key does. Main thread only.
#pragma once

#include <SDL.h>

namespace sdl_gamepad {

// Once SDL's events are up, before the event loop starts. Without
// controller support in SDL the game plays on with the keyboard alone.
void start();

// Whether the event was a controller's (or the watcher's), now handled.
bool handle(const SDL_Event& event);

// Each time round the event loop: lets SDL read the controllers, whose
// events then wait in SDL's queue, and sends held directions' repeats that
// are due.
void update();

// Milliseconds until update() has something to do: -1 for nothing until
// an event comes.
int ms_until_due();

}  // namespace sdl_gamepad
