// Watching a recording on the page. A file chosen or dropped on the page is
// checked there at once, a bad one named with its line, and never disturbs
// the game; a good one reloads the page, which then replays it from the
// start with the desktop viewer's keys. A replay's timeline seeks: forward
// in place, back by replaying from the start; either way the replay runs
// on without waiting or drawing until its recorded clock gets there.
#pragma once

namespace web_replay {

// Starts the replay the page was reloaded for, if any; false when there is
// none, and the page plays (and records) a game.
bool start();

// Whether the replay runs on unseen to a moment the page asked for; it
// stops at that moment, at the replay's end, or where it must wait for
// nothing but time.
bool seeking();
void stop_seeking();

// Whether this replay only reads the whole recording for the page's
// timeline (where each level starts, where it ends), unseen.
bool scanning();

// At every rest of a replay: where it stands and the level it shows, for
// the page.
void rest_begins();

// Milliseconds of the recorded clock since its first reading.
double position();

}  // namespace web_replay

// For the page: a buffer of `size` bytes to put a file in, then what is
// wrong with it as a recording ("" for nothing).
extern "C" char* web_recording_buffer(int size);
extern "C" const char* web_recording_check();
// Seeks forward to `milliseconds` of the recorded clock (the page reloads
// to go back).
extern "C" void web_replay_seek(double milliseconds);
