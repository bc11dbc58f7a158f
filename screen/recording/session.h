// The one place between the game and whichever front end plays: a game is
// played as it comes, recorded as it goes, or replayed from a recording.
// Every front end plays, records and replays through here, on the game's
// thread.
//
// Played or recorded, the keys and the clock are the front end's, and the
// game rests where it asks to. Replayed, the recording answers every key
// read and clock reading, and the viewer (viewer.h) keeps each screen up
// for as long as it was when played, resting on the front end.
#pragma once

#include <functional>
#include <string>

#include "screen/recording/format.h"

namespace session {

struct Sink {
  std::function<bool(const std::string& lines)> write;  // false once it fails
  std::function<void()> sync;                           // where a crash must not lose them
};

// The lines go to the sink as they complete. Nothing is recorded before.
void record(const recording::Header& header, Sink sink);
// The text must have passed recording::check().
void replay(std::string text);
// Neither recording nor replaying: the game is only played.
void stop();

bool recording();
bool replaying();

// What the game is given, in each of the three ways.
std::string key();
double clock();
void rest(double deadline_seconds, bool keys_wake);
void wait_key();

// The game ends with `code`. A replay ends here, as the front end ends
// replays; a recording gets its end line. Returns the status to end with:
// 1 where the recording could not be written.
int end(int code);

// Everything recorded so far is in complete lines, written and synced.
void flush();
// From another thread, when the process must end at once: writes the
// complete lines, unless the game's thread is writing right then.
void write_from_elsewhere();
// Why writing the recording failed, "" while it has not.
std::string failure();

}  // namespace session
