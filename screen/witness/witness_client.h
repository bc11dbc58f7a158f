// Witnessed play from the desktop: the recording's lines go to the server
// over a WebSocket as the game writes them, from a thread of its own, so
// the game never waits on the network. A server that cannot be reached,
// a name taken by someone else, or a connection lost for good leaves the
// game playing unwitnessed; a connection lost in play is taken up again.
// What happens shows in the status note (status_note.h) and, at the end,
// on standard error.
#pragma once

#include <string>

namespace witness_client {

// Before any screen opens: "" or why --witness cannot be taken.
std::string prepare(const std::string& url, const std::string& player);
bool active();

// The game's thread, before it records: the network's thread starts.
void begin();
// The game's thread: complete recording lines, handed over without waiting.
void lines(const std::string& text);
// How often the recording hands lines over, in recorded milliseconds.
constexpr long stream_every_ms = 100;

// The game is over: waits a little for the server's verdict (the status
// note says so), ends the network's thread, and returns what to tell the
// player ("" when not witnessing).
std::string finish();

}  // namespace witness_client
