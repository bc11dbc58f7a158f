// Which front end plays, decided once on the main thread before the game
// starts: the terminal when --terminal asks for it, or when no display can
// show the window and the program runs in a terminal; otherwise the window.
#pragma once

namespace front_end_choice {

enum class FrontEnd { window, terminal };

FrontEnd chosen();

// Closes the chosen front end's screen and ends the process.
[[noreturn]] void end_screen(int code);

}  // namespace front_end_choice
