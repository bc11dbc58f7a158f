// Several servers' live games on one Redis (--live redis://HOST:PORT): every
// message of lines of every game in play goes onto one stream (XADD), and
// each server reads that stream once, on a connection of its own (XREAD
// BLOCK: hiredis 0.14 speaks RESP2 only, so a blocking read holds its
// connection), and hands each entry to its own watchers. Two threads of
// its own, so that Redis never holds up the I/O thread; what they read is
// posted to it.
//
// Redis down: entries are dropped (the store keeps every line, and a
// watcher's gap is filled from it), the reader says so once, and again
// when Redis is back.
#pragma once

#include <boost/asio/io_context.hpp>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace live {

struct Entry {
  std::string game;
  std::string player;
  std::int64_t from = 0;  // the first line; 0 for the game's end; -1 for a server's count of watchers
  std::string lines;
  std::optional<std::int64_t> level, score, daily;
  std::int64_t began_ms = 0;
  std::string server;  // a count's: the server whose watchers they are
  std::int64_t watchers = 0;
};

class RedisFeed {
 public:
  static constexpr const char* stream = "gulpquest:live";
  static constexpr std::size_t most_waiting = 100'000;  // entries not sent yet

  // "redis://HOST:PORT"; throws std::invalid_argument for any other text.
  RedisFeed(boost::asio::io_context& io, const std::string& url, std::function<void(Entry)> on_entry,
            std::function<void(bool up)> on_state);
  ~RedisFeed();
  RedisFeed(const RedisFeed&) = delete;
  RedisFeed& operator=(const RedisFeed&) = delete;

  void publish(Entry entry);
  void stop();

 private:
  void publishing();
  void reading();

  boost::asio::io_context& io_;
  std::string host_;
  int port_ = 6379;
  std::function<void(Entry)> on_entry_;
  std::function<void(bool)> on_state_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::deque<Entry> waiting_;
  bool stopping_ = false;
  std::thread publisher_, reader_;
};

}  // namespace live
