// The desktop window as the game's front end. The window and its event loop
// own the main thread; the game runs on a thread of its own.
#pragma once

#include <string>

namespace sdl_front_end {

// Main thread: starts SDL's events and its video on a driver that can show a
// screen, opening no window yet. False, with the reason in one line in
// `why` and SDL shut down again, when there is no display to show one on.
bool start(std::string& why);

// After start: runs `game` on its own thread and the event loop here.
[[noreturn]] void run(void (*game)());

// The game's thread: the services of screen.h that need the window.
void open_screen(bool windowed);
void hide_pointer();
[[noreturn]] void end_program(int code);

}  // namespace sdl_front_end
