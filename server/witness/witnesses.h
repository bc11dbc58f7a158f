// Witnessed play: the games in play, each owned here alone. A game's
// socket (witness_socket.h) takes its game up, adds its lines, and says
// when it went; nothing here calls a socket back, but a take-up closes the
// connection it replaces. Lives on the I/O thread.
//
// What the server has seen of each game is kept in the store, so that a
// game outlives its server's restart and can be taken up on another server
// of the same database: the game at its hello, its lines (and when each
// message arrived) in one batch of every game once a second, its breaks,
// its end. Memory holds only what is not kept yet; a game whose connection
// went is noted in the store and let go, and a take-up of a game not held
// here reads it back. The verdict reads the recording back too.
//
// Memory is bounded: a game holds at most 1 MiB of lines, all games
// together `most_bytes` not yet kept (while the store is down), and at most
// `most_games` games.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/failure.h"
#include "server/store/store.h"
#include "server/witness/pace.h"

struct App;

namespace witness {

// One connection of a witnessed game: closing it ends that socket's reads.
using Closer = std::shared_ptr<boost::beast::tcp_stream>;

// What one game has sent so far. Times are wall-clock Unix ms: the store
// keeps them, and another server reads them.
struct Game {
  std::string id;
  store::Player player;
  std::optional<std::int64_t> seed;   // handed out at the hello: a game that is not daily starts from it
  std::optional<std::int64_t> daily;  // the day a daily game said it plays
  int lines = 0;                      // every line the server has, kept or not
  std::size_t bytes = 0;
  bool ended = false;                     // its last line ends the game
  std::vector<store::LiveLines> pending;  // arrived, not kept yet
  bool had_reading = false;               // a chunk held its first clock reading
  bool open_chunk = false;                // the last pending chunk takes the next message's lines
  int in_flight = 0;                      // chunks on their way to the store
  bool noting = false;                    // a note of its break on its way to the store
  bool noted_dropped = false;             // the store says its connection went
  std::string text;                       // the recording, read back for the verdict
  std::vector<pace::Arrival> arrivals;    // likewise
  std::int64_t began_ms = 0;
  std::int64_t dropped_at_ms = -1;  // when its connection went; -1 while one holds it
  std::int64_t longest_break_ms = 0;
  std::int64_t away_ms = 0;     // the last break, allowed to a catch-up
  std::int64_t resumed_ms = 0;  // when the connection came back after it
  bool proving = false;
  std::optional<std::int64_t> level, score;  // as its client says, for the list of games in play
  std::deque<store::LiveLines> recent;       // the last seconds of lines, for a watcher who joins
  // Tells the player's connection how many watch; none while none holds it.
  std::weak_ptr<std::function<void(int)>> tell_watchers;
  std::uint64_t holder = 0;  // the connection that holds it
  std::weak_ptr<boost::beast::tcp_stream> connection;
};

// A take-up's outcome: the game, or why not with the error's code.
struct TakenUp {
  std::shared_ptr<Game> game;
  std::string why;
  std::optional<failure::Kind> failed;  // the store failed: not the player's fault
};

// Who watches the games in play (server/live/): told every game's lines as
// they arrive, and each game's end.
class Audience {
 public:
  virtual ~Audience() = default;
  virtual void lines(const Game& game, std::int64_t from, std::string_view lines) = 0;
  virtual void ended(const Game& game) = 0;
  // A connection holds the game again: it is told who watches.
  virtual void held(const Game& game) = 0;
};

class Witnesses {
 public:
  static constexpr std::int64_t kept_for_ms = 3'600'000;
  static constexpr std::size_t most_bytes = 256u << 20;
  static constexpr std::size_t most_games = 20'000;
  static constexpr auto keep_every = std::chrono::seconds(1);

  explicit Witnesses(App& app);
  ~Witnesses();
  App& app() { return app_; }

  // Keeps every game's lines once a second until the stop.
  void start();
  void watched_by(Audience* audience) { audience_ = audience; }
  void held(const Game& game) {
    if (audience_) audience_->held(game);
  }
  // The game in play here by id, or null.
  std::shared_ptr<Game> find(const std::string& id) const;
  const std::map<std::string, std::shared_ptr<Game>>& games() const { return games_; }
  // A connection of a witnessed game, until it goes; the stop keeps every
  // line, then closes them all.
  std::uint64_t opened(const Closer& connection);
  void closed(std::uint64_t holder);
  void stop();

  // The player's game by id, taken up again (from the store when this
  // server does not hold it), or a new one, begun in the store.
  boost::asio::awaitable<TakenUp> take_up(store::Player player, std::string game_id, std::optional<std::int64_t> daily,
                                          std::optional<std::int64_t> seed, std::uint64_t holder);
  // Room for `bytes` more lines; false when the games hold their share.
  bool room_for(std::size_t bytes) const { return pending_bytes_ + bytes <= most_bytes; }
  // Lines past those the game holds, as they arrived.
  void add(Game& game, std::string_view lines, bool catching_up);
  // Every line of the game kept in the store; false when the store failed.
  boost::asio::awaitable<bool> kept(std::shared_ptr<Game> game);
  // The connection that held a game went: noted, and the game let go once
  // its lines are kept. One replaced by a take-up changes nothing.
  boost::asio::awaitable<void> dropped(std::shared_ptr<Game> game, std::uint64_t holder);
  // Proven: gone from memory and from the store.
  boost::asio::awaitable<void> finished(std::shared_ptr<Game> game);

 private:
  boost::asio::awaitable<void> keep_lines();
  boost::asio::awaitable<void> keep_now();
  boost::asio::awaitable<void> stopping();
  boost::asio::awaitable<TakenUp> held(std::shared_ptr<Game> game, const store::Player& player, std::uint64_t holder);
  boost::asio::awaitable<void> note_back(std::shared_ptr<Game> game);
  boost::asio::awaitable<TakenUp> from_store(store::Player player, std::string id, std::uint64_t holder);
  boost::asio::awaitable<TakenUp> begin(store::Player player, std::optional<std::int64_t> daily,
                                        std::optional<std::int64_t> seed, std::uint64_t holder);
  void forget_abandoned(std::int64_t now);
  void forget(std::map<std::string, std::shared_ptr<Game>>::iterator game);

  App& app_;
  std::map<std::string, std::shared_ptr<Game>> games_;
  std::map<std::int64_t, std::string> game_of_player_;
  std::map<std::uint64_t, std::weak_ptr<boost::beast::tcp_stream>> connections_;
  std::uint64_t next_holder_ = 0;
  std::size_t pending_bytes_ = 0;
  bool stopped_ = false;
  Audience* audience_ = nullptr;
  std::unique_ptr<boost::asio::steady_timer> tick_;
  std::unique_ptr<boost::asio::steady_timer> kept_signal_;  // never expires: each keep cancels its waits
  bool last_keep_failed_ = false;
  std::int64_t last_forget_ms_ = 0;
};

// Lines `from` to `to` of a game in play: from `recent` (its last seconds
// of lines) when they reach back that far, else from the store as well;
// nullopt when the store failed.
boost::asio::awaitable<std::optional<std::string>> lines_between(App& app, std::string id,
                                                                 std::deque<store::LiveLines> recent, std::int64_t from,
                                                                 std::int64_t to);

}  // namespace witness
