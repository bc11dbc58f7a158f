// Why the program could not start, told to the player once, in one line:
// on standard error, and on Windows, where a program started from Explorer
// has no console, in a message box as well.
#pragma once

#include <string>

// `line` is the whole message without a line end ("gulpquest: ...").
void report_start_failure(const std::string& line);
