// Curses on standard input and output, and giving the terminal back as it
// was found on every way out.
#pragma once

#include <string>

namespace terminal_session {

// Checks the terminal and starts curses on it, on the calling thread, which
// then owns it. On failure `why` says what is wrong in one line and the
// terminal is untouched.
bool start(std::string& why);

// Gives the terminal back, once, whichever way out comes first: curses'
// own endwin on the thread that owns it, from any other thread the reset
// of close_in_crash.
void close();

// Safe in a signal handler: writes the terminal's reset sequence and puts
// back the modes it had at start.
void close_in_crash();

}  // namespace terminal_session
