// Recording and replaying on the test front end: a game recorded into a
// text, and a game whose keys and clock come from one. A replay that parts
// from its recording, or runs out of it, stops the game with Stopped and
// the reason (naming the line); a replayed game that ends where its
// recording does ends with Ended, as it did.
#pragma once

#include <string>

namespace headless {

// From now on (call it after reset()); the front end is named "headless".
// While recording, the game's clock readings are whole milliseconds, as the
// real clocks give them.
void record(const std::string& command = "");
// Everything recorded so far, as complete lines.
std::string recorded();

// The text must pass recording::check(); Stopped otherwise. The frames of
// play that change nothing but the frame loop's clocks are passed over at
// once where the recording foresees them (session::FrameLoop), unless
// every frame is asked for: either way the replay ends alike.
enum class Frames { passed_when_idle, every_one };
void replay(const std::string& text, Frames frames = Frames::passed_when_idle);

// Whether a replay's ending (play_to_the_end()'s text) is the Stopped of
// one that ran past the end of its recording, which was cut off.
bool ran_out(const std::string& ending);

}  // namespace headless
