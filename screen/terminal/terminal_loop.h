// The main thread's loop: waits for keys, signals and the game's news,
// queues the keys, repaints the cells and carries out the game's requests.
#pragma once

#include <string>

namespace terminal_loop {

[[noreturn]] void run();

// From the game's thread.
void ask_hide_cursor();
// The status line below the picture (front_end.h's show_status).
void ask_status(const std::string& line);
void ask_end(int code);

}  // namespace terminal_loop
