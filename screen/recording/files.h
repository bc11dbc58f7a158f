// The desktop's files of recordings: one being written as the game goes,
// or one read whole for a replay.
#pragma once

#include <cstdio>
#include <string>

namespace recording_file {

// Whether create() may make the file, without touching it: "" or why
// not. An existing file must be a plain one, and be replaced.
std::string check(const std::string& path, bool replace);
// Creates the file for a new recording; an existing file stays untouched
// unless `replace`. "" or why it cannot be written. Nothing else than a
// plain file is opened for long enough to block (a FIFO).
std::string create(const std::string& path, bool replace);
// Appends complete lines to the file create() opened; false once it fails.
bool write(const std::string& lines);
// The system's reason the last write failed ("No space left on device").
std::string write_error();
// Asks the system to keep what is written through a power loss.
void sync();

// Opens a plain file to read, in binary, without waiting on anything else
// (opening a FIFO would wait for its other end); null, and why not.
std::FILE* open_to_read(const std::string& path, std::string& why);

// Reads a whole file of at most `limit` bytes into `text`; "" or why not
// (files_read.cpp, the same on every system).
std::string read(const std::string& path, std::size_t limit, std::string& text);

}  // namespace recording_file
