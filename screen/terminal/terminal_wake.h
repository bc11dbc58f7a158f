// Wakes the terminal's main thread from its wait for keys: the game's
// changes to the screen, its requests and the signals all come this way.
#pragma once

namespace terminal_wake {

// Makes the pipe the main thread watches; false (with errno) if it cannot.
bool open();

// Any thread, and signal handlers too.
void wake();

// The cells' change hook: changes wake the main thread once until it
// takes them with screen_taken.
void screen_changed();
bool screen_change_waiting();
void screen_taken();  // called before reading the cells

// The end to watch for reading.
int fd();

// Takes every wake so far; called before looking at what they were for.
void drain();

}  // namespace terminal_wake
