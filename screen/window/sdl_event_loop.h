// The main thread's loop: waits for events, turns key presses into the
// game's key texts, carries out the game's requests and presents the
// picture when it changed, at most once a display refresh.
#pragma once

namespace sdl_event_loop {

// Never returns: the process ends through a request to end the program, or
// when no screen can be opened.
[[noreturn]] void run();

}  // namespace sdl_event_loop
