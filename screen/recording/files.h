// The desktop's files of recordings: one being written as the game goes,
// or one read whole for a replay.
#pragma once

#include <string>

namespace recording_file {

// Creates the file for a new recording; an existing file stays untouched
// unless `replace`. "" or why it cannot be written.
std::string create(const std::string& path, bool replace);
// Appends complete lines to the file create() opened; false once it fails.
bool write(const std::string& lines);
// Asks the system to keep what is written through a power loss.
void sync();

// Reads a whole file of at most `limit` bytes into `text`; "" or why not.
std::string read(const std::string& path, std::size_t limit, std::string& text);

}  // namespace recording_file
