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

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "recording/format.h"
#include "recording/idle_frames.h"

namespace session {

struct Sink {
  std::function<bool(const std::string& lines)> write;  // false once it fails
  std::function<void()> sync;                           // where a crash must not lose them
  std::function<std::string()> why;                     // why the last write failed, if known
  // Above 0: the lines also go out whenever the game rests, at most this
  // often by the recorded clock, for a sink that streams them as played.
  std::int64_t stream_every_ms = 0;
};

// The lines go to the sink as they complete. Nothing is recorded before.
void record(const recording::Header& header, Sink sink);
// The text must have passed recording::check().
void replay(std::string text);
// Runs the game; a replay whose viewer goes back to an earlier level
// (viewer.h) runs it again from the start, on the same recording, unseen
// up to there. The game starts from the program's first state each time.
void run(void (*game)());
// Neither recording nor replaying: the game is only played.
void stop();

bool recording();
bool replaying();

// Whether the recording last replayed notes the screen at every wait and
// at the end (format version 2), so that a replay to its end showed the
// game recorded; older ones replay unchecked.
bool replay_checked();

// Called at every clock reading a replay gives the game, with the line of
// the step that gave it and the reading in milliseconds, as recorded. Set
// before the replay starts; an empty one calls nothing.
using ReadingHook = std::function<void(int line, std::int64_t milliseconds)>;
void on_replay_reading(ReadingHook hook);
// Called at every key read a replay answers, with the key it gives ("" for
// none), in order with the readings. Set before the replay starts.
using KeyHook = std::function<void(const std::string& key)>;
void on_replay_key(KeyHook hook);

// The game's frame loop, for a replay to pass over the frames that change
// nothing (idle_frames.h) at once rather than one by one: `clocks` gives
// the loop's two clocks and whether it is idle (no monster alive, no bomb
// counting), none outside the loop; `set` gives them the values the frames
// passed over would have left. Where a rest of the loop is foreseen by a
// count, the replay goes straight on to the last of its frames that the
// count answers whole, the clock, the screen and every answer after as
// they would have been. Empty (the start): every frame is played.
struct FrameLoop {
  struct State {
    idle_frames::Clocks clocks;
    bool idle = false;
  };
  idle_frames::Paces paces;
  std::function<std::optional<State>()> clocks;
  std::function<void(const idle_frames::Clocks&)> set;
};
void pass_idle_frames(FrameLoop loop);

// How a replay that runs past the end of its recording says so, before
// the line it ends at: "the recording ends at line 57, before its game did
// (it was cut off)".
constexpr std::string_view cut_off_words = "the recording ends at line ";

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
// complete lines, once the game's thread has done with what it is writing.
void write_from_elsewhere();
// Why writing the recording failed, "" while it has not.
std::string failure();

}  // namespace session
