// Ctrl+C, kill and hangup in the window: the recording keeps what was
// played, the window closes, and the process ends by the signal as usual.
// The signals are held in every thread and taken by one that only waits
// for them, so no handler runs in the middle of SDL or the game.
#pragma once

namespace sdl_signals {

// Main thread, before any other thread starts: holds the ending signals
// (those the program was not started ignoring) in every thread to come.
void hold();
// Lets them through again, where the window cannot start.
void release();

// Starts the thread that waits for them: it writes the recording, then
// asks the main thread to close the window and end.
void watch();

// Main thread, the window closed: ends the process by the signal.
[[noreturn]] void end_by(int signal);

}  // namespace sdl_signals
