// Live watching: who watches each game in play on this server, each with a
// bounded queue of messages of its own. The game's lines are handed to
// every queue as they arrive, and a watcher's socket sends its queue at
// its own pace: a slow watcher falls behind alone, and is dropped once its
// queue is full, never slowing the game or its witness. Lives on the I/O
// thread.
#pragma once

#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/witness/witnesses.h"

namespace live {

struct Watcher {
  explicit Watcher(boost::asio::io_context& io);
  std::deque<std::shared_ptr<const std::string>> queue;  // messages, ready to send
  std::size_t queued_bytes = 0;
  std::int64_t next_line = 1;      // the first line the queue gives
  bool behind = false;             // its queue overflowed: it is dropped
  bool ended = false;              // the game ended
  boost::asio::steady_timer wake;  // never expires: cancelled when there is more
};

class Watchers : public witness::Audience {
 public:
  static constexpr std::size_t most_queued = 512;
  static constexpr std::size_t most_queued_bytes = 1u << 20;
  static constexpr std::size_t most_watchers = 50'000;

  Watchers(boost::asio::io_context& io, witness::Witnesses& witnesses);

  // A new watcher of the game, its queue giving the lines after those the
  // game has now; null when the server has as many as it can.
  std::shared_ptr<Watcher> join(const witness::Game& game);
  void leave(const std::string& game_id, const std::shared_ptr<Watcher>& watcher);
  int count(const std::string& game_id) const;

  void lines(const witness::Game& game, std::int64_t from, std::string_view lines) override;
  void ended(const witness::Game& game) override;
  void held(const witness::Game& game) override;

 private:
  void tell(const std::string& game_id);

  boost::asio::io_context& io_;
  witness::Witnesses& witnesses_;
  std::map<std::string, std::vector<std::shared_ptr<Watcher>>> of_game_;
  std::size_t total_ = 0;
};

}  // namespace live
