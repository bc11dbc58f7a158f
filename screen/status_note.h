// A line about the game that is not part of its picture (whether a server
// is watching it, say): set from any thread, shown by the window in its
// title and by the terminal below the cells where there is room.
#pragma once

#include <cstdint>
#include <string>

namespace status_note {

// Any thread. Calls the front end's waker when the text changes.
void set(const std::string& text);
std::string text();
// Counts the changes, so a front end can tell a new text from the one shown.
std::uint64_t version();

// The front end, before the game starts: how another thread wakes its loop.
void on_change(void (*wake)());

}  // namespace status_note
