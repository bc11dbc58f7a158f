// The terminal as the game's front end. Curses owns the main thread, which
// reads the keyboard and paints; the game runs on a thread of its own.
#pragma once

#include <string>

namespace terminal_front_end {

// Main thread: checks the terminal and starts curses on standard input and
// output. False, with the reason in one line in `why` and the terminal
// untouched, when there is no terminal it can draw on.
bool start(std::string& why);

// After start: runs `game` on its own thread and the terminal's loop here.
[[noreturn]] void run(void (*game)());

// The game's thread: the services of screen.h that need the terminal.
void open_screen(bool windowed);
void hide_pointer();
[[noreturn]] void end_program(int code);

}  // namespace terminal_front_end
