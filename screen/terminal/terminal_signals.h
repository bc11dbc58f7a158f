// Signals that end the program give the terminal back first. Ctrl+C, kill
// and hangup only note the signal and wake the main thread, which closes
// curses and then lets the signal end the process as usual; a crash resets
// the terminal at once.
#pragma once

namespace terminal_signals {

// Before curses starts, so curses leaves these signals to us. A signal the
// program was started ignoring stays ignored.
void install();

// On the game's thread: the signals go to the main thread, which is the
// one that waits for them.
void keep_from_this_thread();

// The ending signal that arrived, or 0.
int pending();

}  // namespace terminal_signals
