// Witnessed play: the games in play, each owned here alone. A game's
// socket (witness_socket.h) takes its game up, adds its lines, and says
// when it went; nothing here calls a socket back, but a take-up closes the
// connection it replaces. Lives on the I/O thread.
//
// Memory is bounded: a game holds at most 1 MiB of lines, all games
// together `most_bytes`, and a game whose connection went is kept
// `kept_for_ms` for its player to come back, the oldest forgotten first
// when the games are over their bytes.
#pragma once

#include <boost/beast/core.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "server/witness/pace.h"

struct App;

namespace witness {

// One connection of a witnessed game: closing it ends that socket's reads.
using Closer = std::shared_ptr<boost::beast::tcp_stream>;

// What one game has sent so far.
struct Game {
  std::string id;
  store::Player player;
  std::optional<std::int64_t> seed;   // handed out at the hello: a game that is not daily starts from it
  std::optional<std::int64_t> daily;  // the day a daily game said it plays
  std::string text;                   // the recording's complete lines
  int lines = 0;
  std::vector<pace::Arrival> arrivals;
  std::int64_t began_ms = 0;        // steady clock
  std::int64_t dropped_at_ms = -1;  // when its connection went; -1 while one holds it
  std::int64_t longest_break_ms = 0;
  std::int64_t away_ms = 0;     // the last break, allowed to a catch-up
  std::int64_t resumed_ms = 0;  // when the connection came back after it
  bool proving = false;
  std::uint64_t holder = 0;  // the connection that holds it
  std::weak_ptr<boost::beast::tcp_stream> connection;
};

class Witnesses {
 public:
  static constexpr std::int64_t kept_for_ms = 3'600'000;
  static constexpr std::size_t most_bytes = 256u << 20;
  static constexpr std::size_t most_games = 20'000;

  explicit Witnesses(App& app) : app_(app) {}
  App& app() { return app_; }

  // A connection of a witnessed game, until it goes; the stop closes them all.
  std::uint64_t opened(const Closer& connection);
  void closed(std::uint64_t holder);
  void stop();

  // The player's game by id, taken up again, or a new one; null with `why`
  // when neither can be.
  std::shared_ptr<Game> take_up(const store::Player& player, const std::string& game_id,
                                std::optional<std::int64_t> daily, std::uint64_t holder, std::string& why);
  // Room for `bytes` more lines; false when the games hold their share.
  bool room_for(std::size_t bytes) const { return bytes_ + bytes <= most_bytes; }
  void added(std::size_t bytes) { bytes_ += bytes; }
  // The connection that held a game went; one replaced by a take-up changes nothing.
  void dropped(const std::shared_ptr<Game>& game, std::uint64_t holder);
  void finished(const std::shared_ptr<Game>& game);

 private:
  void forget_abandoned(std::int64_t now);
  void forget(std::map<std::string, std::shared_ptr<Game>>::iterator game);

  App& app_;
  std::map<std::string, std::shared_ptr<Game>> games_;
  std::map<std::int64_t, std::string> game_of_player_;
  std::map<std::uint64_t, std::weak_ptr<boost::beast::tcp_stream>> connections_;
  std::uint64_t next_holder_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace witness
