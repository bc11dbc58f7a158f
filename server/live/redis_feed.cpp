/*
 * Carries entries between this server and one Redis stream, with a thread for each direction.
 * publish puts an entry in waiting_, publishing swaps out the whole queue and sends it, and
 * reading takes entries off the stream and posts them to io_, where the callbacks run. The mutex
 * guards waiting_ and stopping_, and each thread has a Connection of its own. The constructor
 * starts the threads last, as both use the host_ and port_ it parses.
 */
#include "server/live/redis_feed.h"

#include <hiredis/hiredis.h>

#include <boost/asio/post.hpp>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace live {
namespace {

using namespace std::chrono_literals;

// A null context means not connected: both loops test for it and call open again after a reset.
struct Connection {
  redisContext* context = nullptr;
  ~Connection() { reset(); }
  void reset() {
    if (context) redisFree(context);
    context = nullptr;
  }
  bool open(const std::string& host, int port) {
    reset();
    const timeval timeout{1, 0};
    context = redisConnectWithTimeout(host.c_str(), port, timeout);
    // hiredis may return a context that carries an error, and that one still has to be freed.
    if (!context || context->err) {
      reset();
      return false;
    }
    const timeval reads{5, 0};  // longer than a blocking read's second
    redisSetTimeout(context, reads);
    return true;
  }
};

// Text that is no number gives 0, as from_chars then leaves value alone.
std::int64_t number(const std::string& text) {
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<std::string> fields_of(const Entry& entry) {
  std::vector<std::string> fields{"XADD",   RedisFeed::stream,
                                  "MAXLEN", "~",
                                  "100000", "*",
                                  "g",      entry.game,
                                  "p",      entry.player,
                                  "f",      std::to_string(entry.from),
                                  "l",      entry.lines,
                                  "b",      std::to_string(entry.began_ms)};
  // An absent figure is left out, not sent as 0, so that entry_of at the other end leaves its
  // optional empty too.
  const auto add = [&](const char* name, const std::optional<std::int64_t>& value) {
    if (!value) return;
    fields.emplace_back(name);
    fields.push_back(std::to_string(*value));
  };
  if (entry.from < 0) {
    fields.insert(fields.end(), {"o", entry.server, "w", std::to_string(entry.watchers)});
  }
  add("v", entry.level);
  add("s", entry.score);
  add("d", entry.daily);
  return fields;
}

// Fields may come in any order; an unknown name is passed over, and a missing one keeps Entry's
// default.
Entry entry_of(const redisReply* pairs) {
  Entry entry;
  for (std::size_t i = 0; i + 1 < pairs->elements; i += 2) {
    const std::string key(pairs->element[i]->str, pairs->element[i]->len);
    std::string value(pairs->element[i + 1]->str, pairs->element[i + 1]->len);
    if (key == "g") entry.game = std::move(value);
    if (key == "p") entry.player = std::move(value);
    if (key == "f") entry.from = number(value);
    if (key == "l") entry.lines = std::move(value);
    if (key == "b") entry.began_ms = number(value);
    if (key == "v") entry.level = number(value);
    if (key == "s") entry.score = number(value);
    if (key == "d") entry.daily = number(value);
    if (key == "o") entry.server = std::move(value);
    if (key == "w") entry.watchers = number(value);
  }
  return entry;
}

}  // namespace

RedisFeed::RedisFeed(boost::asio::io_context& io, const std::string& url, std::function<void(Entry)> on_entry,
                     std::function<void(bool)> on_state)
    : io_(io), on_entry_(std::move(on_entry)), on_state_(std::move(on_state)) {
  constexpr std::string_view scheme = "redis://";
  const std::string_view rest = std::string_view(url).substr(std::min(url.size(), scheme.size()));
  const std::size_t colon = rest.rfind(':');
  if (url.rfind(scheme, 0) != 0 || colon == std::string_view::npos || colon == 0) {
    throw std::invalid_argument("--live takes redis://HOST:PORT");
  }
  host_ = std::string(rest.substr(0, colon));
  const std::string_view port = rest.substr(colon + 1);
  const auto parsed = std::from_chars(port.data(), port.data() + port.size(), port_);
  // from_chars stops at the first character that is no digit, so the test of ptr is what refuses a
  // port such as 6379/0.
  if (parsed.ec != std::errc{} || parsed.ptr != port.data() + port.size() || port_ < 1 || port_ > 65535) {
    throw std::invalid_argument("--live takes redis://HOST:PORT");
  }
  publisher_ = std::thread([this] { publishing(); });
  reader_ = std::thread([this] { reading(); });
}

RedisFeed::~RedisFeed() { stop(); }

void RedisFeed::stop() {
  {
    // Set under the lock, or the publisher could miss it between testing its condition and going
    // to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  more_.notify_all();
  // joinable lets stop run twice, once by hand and once from the destructor. The reader sees the
  // flag only between reads, so its join can take a second or more.
  if (publisher_.joinable()) publisher_.join();
  if (reader_.joinable()) reader_.join();
}

void RedisFeed::publish(Entry entry) {
  {
    std::lock_guard lock(mutex_);
    // When the queue is full the oldest entry goes, so the caller never waits for Redis.
    if (waiting_.size() >= most_waiting) waiting_.pop_front();
    waiting_.push_back(std::move(entry));
  }
  more_.notify_one();
}

// Every entry waiting, pipelined on one connection; on a failure they are
// dropped, and the connection is made again.
void RedisFeed::publishing() {
  Connection redis;
  for (;;) {
    std::deque<Entry> batch;
    {
      std::unique_lock lock(mutex_);
      more_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      // Taking the queue whole lets go of the lock before any network call, so publish is not held
      // up by one.
      batch.swap(waiting_);
    }
    if (!redis.context && !redis.open(host_, port_)) {
      std::this_thread::sleep_for(200ms);
      continue;
    }
    for (const Entry& entry : batch) {
      const std::vector<std::string> fields = fields_of(entry);
      std::vector<const char*> argv;
      std::vector<std::size_t> lengths;
      for (const std::string& field : fields) {
        argv.push_back(field.data());
        lengths.push_back(field.size());
      }
      // This only copies the command into hiredis's output buffer, so fields may go at the end of
      // the round; the first redisGetReply sends it all.
      redisAppendCommandArgv(redis.context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      void* reply = nullptr;
      // One reply is read for each command, or the next batch would take this one's answers for
      // its own. A failed context cannot be used again, hence the reset.
      if (redisGetReply(redis.context, &reply) != REDIS_OK) {
        redis.reset();
        break;
      }
      freeReplyObject(reply);
    }
  }
}

void RedisFeed::reading() {
  Connection redis;
  std::string last = "$";
  bool up = true;  // as far as the watchers know
  const auto say = [&](bool now_up) {
    if (now_up == up) return;
    up = now_up;
    boost::asio::post(io_, [this, now_up] { on_state_(now_up); });
  };
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (!redis.context && !redis.open(host_, port_)) {
      say(false);
      std::this_thread::sleep_for(250ms);
      continue;
    }
    auto* reply = static_cast<redisReply*>(
        redisCommand(redis.context, "XREAD COUNT 1000 BLOCK 1000 STREAMS %s %s", stream, last.c_str()));
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
      if (reply) freeReplyObject(reply);
      redis.reset();
      say(false);
      continue;
    }
    say(true);
    // [[stream, [[id, [field, value, ...]], ...]]], or nil after a second with none.
    if (reply->type == REDIS_REPLY_ARRAY && reply->elements > 0) {
      const redisReply* entries = reply->element[0]->element[1];
      for (std::size_t i = 0; i < entries->elements; ++i) {
        const redisReply* item = entries->element[i];
        // Kept across reconnects, so the next XREAD goes on after the last entry handed over.
        last.assign(item->element[0]->str, item->element[0]->len);
        // entry_of copies the text while the reply still exists; the posted handler runs later,
        // when it may be freed.
        boost::asio::post(io_, [this, entry = entry_of(item->element[1])]() mutable { on_entry_(std::move(entry)); });
      }
    }
    freeReplyObject(reply);
  }
}

}  // namespace live
