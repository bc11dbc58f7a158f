// Witnessed play from the desktop: the recording's lines go to the server
// over a WebSocket as the game writes them, from a thread of its own, so
// the game never waits on the network. The game is opened with the server
// before it starts (the server hands a new game its seed); a server that
// does not answer within a few seconds, a key or a name it will not take,
// or a connection lost for good leaves the game playing unwitnessed; a
// connection lost in play is taken up again. What happens shows in the
// status note and its mark (status_note.h) and, at the end, in the verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace witness_client {

// Before any screen opens: "" or why --witness cannot be taken. `key` is
// --key's FILE ("-" for standard input), read now, or "" for the key kept
// for `player`.
std::string prepare(const std::string& url, const std::string& player, const std::string& key);
// Witnessing, or trying to: prepared, and not given up.
bool active();

// Before any screen opens, once prepared: takes the key and opens the game
// with the server (as `day`'s daily game when there is one), waiting a few
// seconds at most. Returns the seed the server gave a new game that is not
// daily; none otherwise, or when the game plays unwitnessed.
std::optional<std::int64_t> open(std::optional<std::int64_t> day);

// The game's thread: complete recording lines, handed over without waiting.
void lines(const std::string& text);
// How often the recording hands lines over, in recorded milliseconds.
constexpr long stream_every_ms = 100;

// What the server made of the game, for the player.
struct Ending {
  std::string words;                // for standard error ("" when not witnessing)
  std::vector<std::string> screen;  // short lines for the last screen, none when not witnessing
};

// The game is over: waits a little for the server's verdict (the status
// note says so), ends the network's thread, and says what came of it.
Ending finish();

}  // namespace witness_client
