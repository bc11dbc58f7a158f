// Live watching: who watches each game in play on this server, each with a
// bounded queue of messages of its own. The game's lines are handed to
// every queue as they arrive, and a watcher's socket sends its queue at
// its own pace: a slow watcher falls behind alone, and is dropped once its
// queue is full, never slowing the game or its witness. Lives on the I/O
// thread.
//
// With a feed (several servers on one Redis, redis_feed.h), a game's lines
// go to the feed rather than to the watchers, and every server's watchers
// are handed what the feed brings back, of every server's games; the games
// in play are then those the feed has brought lately.
#pragma once

#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/live/redis_feed.h"
#include "server/witness/witnesses.h"

namespace live {

// One message for a watcher: lines (from >= 1, `count` of them), or a word
// on the feed (from 0).
struct Message {
  std::shared_ptr<const std::string> text;
  std::int64_t from = 0, count = 0;
};

struct Watcher {
  explicit Watcher(boost::asio::io_context& io);
  std::deque<Message> queue;
  std::size_t queued_bytes = 0;
  std::int64_t next_line = 1;      // the first line the queue gives
  bool behind = false;             // its queue overflowed: it is dropped
  bool ended = false;              // the game ended
  boost::asio::steady_timer wake;  // never expires: cancelled when there is more
};

// A game in play as the feed tells it.
struct Playing {
  std::string player;
  std::optional<std::int64_t> level, score, daily;
  std::int64_t began_ms = 0, lines = 0, seen_ms = 0;
  std::deque<store::LiveLines> recent;  // its last seconds of lines
};

class Watchers : public witness::Audience {
 public:
  static constexpr std::size_t most_queued = 512;
  static constexpr std::size_t most_queued_bytes = 1u << 20;
  static constexpr std::size_t most_watchers = 50'000;
  static constexpr std::int64_t playing_for_ms = 15'000;  // a game the feed has not named since is gone

  Watchers(boost::asio::io_context& io, witness::Witnesses& witnesses);

  void use_feed(RedisFeed* feed);
  // The server stops: every watcher is told its game ended here, and goes.
  void stop();
  bool fed() const { return feed_ != nullptr; }
  // What the feed brings, and its state (on the I/O thread).
  void arrived(Entry entry);
  void feed_up(bool up);
  // The games in play the feed knows, the gone ones forgotten.
  const std::map<std::string, Playing>& playing();
  const Playing* playing(const std::string& id);

  // A new watcher of the game, its queue giving the lines after `lines`;
  // null when the server has as many as it can.
  std::shared_ptr<Watcher> join(const std::string& game_id, std::int64_t lines);
  void leave(const std::string& game_id, const std::shared_ptr<Watcher>& watcher);
  // Its watchers on this server, or with a feed on every server.
  int count(const std::string& game_id) const;

  void lines(const witness::Game& game, std::int64_t from, std::string_view lines) override;
  void ended(const witness::Game& game) override;
  void held(const witness::Game& game) override;

 private:
  void fan_out(const std::string& game_id, std::int64_t from, std::string_view lines);
  void end(const std::string& game_id);
  void to_all(const std::string& text);
  void tell(const std::string& game_id);
  void tell_player(const std::string& game_id);
  int here(const std::string& game_id) const;

  boost::asio::io_context& io_;
  witness::Witnesses& witnesses_;
  RedisFeed* feed_ = nullptr;
  std::map<std::string, std::vector<std::shared_ptr<Watcher>>> of_game_;
  std::map<std::string, Playing> playing_;
  std::string server_;                                                 // this server's name on the feed
  std::map<std::string, std::map<std::string, std::int64_t>> counts_;  // of each game, each server's watchers
  std::size_t total_ = 0;
};

}  // namespace live
