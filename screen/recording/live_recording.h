// Recording and replaying in the desktop program, from its command line:
// --record FILE, --replay FILE, --force. Files are opened and checked
// before any screen opens, so a bad one is a message and status 1.
#pragma once

#include <string>

#include "screen/recording/recording_options.h"

namespace live_recording {

// Creates the file to record to, or reads and checks the one to replay;
// prints what is wrong and returns false.
bool prepare(const recording_options::Options& options);

// The front end that plays is known: the recording's header, or the
// replay's hooks. `end_screen` closes the screen and ends the process.
void begin(const std::string& front_end, void (*end_screen)(int code));

// The game ends with `code`: a recording gets its end line. Returns the
// status to end with (1 when the recording could not be written).
int ending(int code);

}  // namespace live_recording
