// Every game played on the page is recorded into memory as it goes, in the
// desktop program's format, for the page's "Save recording".
#pragma once

namespace web_recording {

// Before the game starts.
void start();

}  // namespace web_recording

// For the page: the recording so far, every step the game has taken in
// complete lines (a game still playing is one cut off there). The text
// stays put until the game's next step.
extern "C" const char* web_recording_text();
extern "C" int web_recording_size();
