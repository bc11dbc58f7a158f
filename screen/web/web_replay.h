// Watching a recording on the page. A file chosen or dropped on the page is
// checked there at once, a bad one named with its line, and never disturbs
// the game; a good one reloads the page, which then replays it from the
// start with the desktop viewer's keys.
#pragma once

namespace web_replay {

// Starts the replay the page was reloaded for, if any; false when there is
// none, and the page plays (and records) a game.
bool start();

}  // namespace web_replay

// For the page: a buffer of `size` bytes to put a file in, then what is
// wrong with it as a recording ("" for nothing).
extern "C" char* web_recording_buffer(int size);
extern "C" const char* web_recording_check();
