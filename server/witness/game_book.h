// What a witnessed game's socket needs of the games in play: its game,
// taken up new or again after a reconnect, and word of how it went. The
// server's Witnesses keep the book; a socket only writes in it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/witness/pace.h"

struct App;
class WitnessSocket;

// What one game has sent so far.
struct WitnessedGame {
  std::string id;
  std::int64_t player_id = 0;
  std::string token;
  std::string text;  // the recording's complete lines
  int lines = 0;
  std::vector<pace::Arrival> arrivals;
  std::optional<std::int64_t> seed;   // handed out at the hello: a game that is not daily starts from it
  std::optional<std::int64_t> daily;  // the day a daily game said it plays
  std::int64_t began_ms = 0;
  std::int64_t dropped_at_ms = -1;  // when its socket went, -1 while connected
  std::int64_t longest_break_ms = 0;
  bool catching_up = false;
  std::int64_t resumed_ms = 0;
  bool judging = false;
  std::weak_ptr<WitnessSocket> socket;
};

class GameBook {
 public:
  virtual ~GameBook() = default;
  virtual App& app() = 0;
  // The player's game by id, or a new one; null with `why` when neither
  // can be (another of the player's games is in play).
  virtual std::shared_ptr<WitnessedGame> take_up(std::int64_t player_id, const std::string& game_id,
                                                 const std::shared_ptr<WitnessSocket>& socket, std::string& why) = 0;
  // The socket of a game went; a socket already replaced by a reconnect
  // changes nothing.
  virtual void dropped(const std::shared_ptr<WitnessedGame>& game, const WitnessSocket* socket) = 0;
  virtual void finished(const std::shared_ptr<WitnessedGame>& game) = 0;
};

// The server's steady clock in milliseconds, for arrivals.
std::int64_t steady_ms();
