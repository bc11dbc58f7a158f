// The game being recorded: the front ends pass every key read, clock
// reading and rest through here on the game's thread, and the lines go to
// a sink as they complete. Nothing is recorded until start().
#pragma once

#include <functional>
#include <string>

#include "screen/recording/recording_format.h"

namespace recording_session {

struct Sink {
  std::function<bool(const std::string& lines)> write;  // false once it fails
  std::function<void()> sync;                           // where a crash must not lose them
};

void start(const recording::Header& header, Sink sink);
void stop();  // forgets the recording, writes nothing more
bool active();

// Each returns what the game is given: the key as it is, the reading in
// whole milliseconds.
std::string key(std::string key);
double clock(double seconds);
void rest(double deadline_seconds);

// The game waits for a key (every level start does): everything so far is
// written and synced.
void waiting();
// The game ends: its end line, written and synced.
void end(int code);
// From another thread, when the process must end at once: writes the
// complete lines, unless the game's thread is writing right then.
void write_from_elsewhere();

// Why writing failed, "" while it has not.
std::string failure();

}  // namespace recording_session
