// Wakes the terminal's main thread from its wait for keys: the game's
// changes to the screen, its requests and the signals all come this way.
#pragma once

namespace terminal_wake {

// Makes the pipe the main thread watches; false (with errno) if it cannot.
bool open();

// Any thread, and signal handlers too.
void wake();

// The cells' change hook: marks the screen changed until the main thread
// takes it with screen_taken. It wakes nobody: the game draws a frame in
// many pieces, and the main thread is woken once, when the game rests.
void screen_changed();

// The front end's show (front_end.h), on the game's thread: wakes the
// main thread once when the screen changed.
void game_resting();
bool screen_change_waiting();
void screen_taken();  // called before reading the cells

// The end to watch for reading.
int fd();

// Takes every wake so far; called before looking at what they were for.
void drain();

}  // namespace terminal_wake
