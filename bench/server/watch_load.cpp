// Watching: G games streamed at their recorded pace (as in witnessed), and
// W watchers spread over them, who join once the games are under way (so
// each first gets the lines so far) and then follow. Each line's delay
// runs from the moment its game's message left the tool (on loopback, its
// arrival at the server) to its arrival at each watcher. The server's CPU
// and memory are sampled before the watchers join and after.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <map>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"
#include "bench/server/recordings.h"
#include "bench/server/server_watch.h"

namespace load_modes {
namespace {

namespace beast = boost::beast;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// In seconds. It drops recordings whose last line is due later, and with 60 added it also bounds
// the event loop, at 150 s.
constexpr double max_span = 90;
// The shortest game admitted lasts three times this, 15 s, so about 10 s of play remain once the
// watchers join.
constexpr double watchers_after = 5;  // seconds into the games

// Shared by reference between one play() and the watchers of its game. They all run on the one
// thread that runs the event loop, and switch only at a co_await, so there is no lock.
struct Game {
  std::string id;
  // Keyed by the line number sent as "from", counted from 1. watch() finds an entry by that exact
  // number.
  std::map<std::int64_t, Clock::time_point> sent;  // each message's first line, when it went
  bool done = false;
};

// Filled in by every coroutine of the run. Failures are grouped by their text, and a single one
// makes watching() return 1.
struct Tally {
  std::vector<double> delays_ms;
  int watching = 0, joined = 0, ended = 0, games_done = 0;
  std::map<std::string, int> failures;
};

// The recording, game and tally are held by reference across every suspension, so they must
// outlive the event loop's run; watching() owns them.
boost::asio::awaitable<void> play(load_client::Endpoint server, std::string token,
                                  const recordings::Recording& recording, Game& game, Tally& tally) {
  try {
    const auto executor = co_await boost::asio::this_coro::executor;
    auto socket = std::make_shared<load_client::Witness>(executor);
    co_await socket->open(server);
    const nlohmann::json greeting{{"token", token}};
    co_await socket->send(greeting);
    const nlohmann::json hello = co_await socket->receive();
    // An answer without "game" leaves the id empty, and watching() then starts no watcher for this
    // game.
    game.id = hello.value("game", "");
    // The server's messages (the count of watchers, the verdict) are read as they come.
    auto reader = [socket]() -> boost::asio::awaitable<void> {
      try {
        for (;;) {
          if ((co_await socket->receive()).contains("verdict")) break;
        }
      } catch (const std::exception&) {
      }
    };
    boost::asio::co_spawn(executor, reader(), boost::asio::detached);
    boost::asio::steady_timer timer(executor);
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    // Ticks are absolute times, start plus 100 ms, 200 ms and so on, so the time spent sending
    // does not add up into drift; a late tick expires at once and catches up.
    for (auto tick = start; sent < recording.lines.size();) {
      tick += milliseconds(100);
      timer.expires_at(tick);
      co_await timer.async_wait(boost::asio::use_awaitable);
      const double recorded = std::chrono::duration<double>(Clock::now() - start).count();
      std::string batch;
      // Taken before the batch advances the count: with nothing sent it is 1, and after a batch of
      // three lines the next is 4.
      const std::size_t from = sent + 1;
      while (sent < recording.lines.size() && recording.due[sent] <= recorded) batch += recording.lines[sent++];
      if (batch.empty()) continue;
      nlohmann::json message;
      message["from"] = from;
      message["lines"] = std::move(batch);
      // Stored before the send, since a watcher may receive these lines while the send is still
      // suspended and must find the entry.
      game.sent[static_cast<std::int64_t>(from)] = Clock::now();
      co_await socket->send(message);
    }
    timer.expires_after(std::chrono::seconds(10));  // for the verdict
    co_await timer.async_wait(boost::asio::use_awaitable);
  } catch (const std::exception& failure) {
    ++tally.failures[std::string("game: ") + failure.what()];
  }
  // Outside the try, so a failed game counts too: sample() runs until the count of finished games
  // reaches the number of games.
  game.done = true;
  ++tally.games_done;
}

// `{"from":F,...`: F, without parsing the lines.
std::int64_t from_of(const std::string& text) {
  // Eight characters, so `{"from":17,"lines"...` gives 17, the number ending at the comma. Text
  // that starts otherwise, or is shorter, gives -1, which watch() takes as a message without
  // lines.
  constexpr std::string_view prefix = "{\"from\":";
  if (text.compare(0, prefix.size(), prefix) != 0) return -1;
  return std::strtoll(text.c_str() + prefix.size(), nullptr, 10);
}

boost::asio::awaitable<void> watch(load_client::Endpoint server, Game& game, Tally& tally) {
  std::int64_t have = 0;
  try {
    beast::websocket::stream<beast::tcp_stream> socket(co_await boost::asio::this_coro::executor);
    // The deadline covers connecting and the handshake. It is lifted afterwards, because following
    // a game can take longer than 30 s.
    beast::get_lowest_layer(socket).expires_after(std::chrono::seconds(30));
    co_await beast::get_lowest_layer(socket).async_connect(server, boost::asio::use_awaitable);
    co_await socket.async_handshake("127.0.0.1", "/api/v1/watch", boost::asio::use_awaitable);
    beast::get_lowest_layer(socket).expires_never();
    // Kept in a named string because the write only views its bytes, which must last until the
    // write completes.
    const std::string hello = nlohmann::json{{"game", game.id}, {"from", 1}}.dump();
    co_await socket.async_write(boost::asio::buffer(hello), boost::asio::use_awaitable);
    beast::flat_buffer buffer;
    co_await socket.async_read(buffer, boost::asio::use_awaitable);
    const nlohmann::json answer = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
    // Reads append to the buffer, so without this the next message would be joined to the answer.
    buffer.consume(buffer.size());
    if (!answer.contains("have")) throw std::runtime_error(answer.value("code", answer.dump()));
    have = answer["have"].get<std::int64_t>();
    ++tally.joined;
    ++tally.watching;
    for (;;) {
      co_await socket.async_read(buffer, boost::asio::use_awaitable);
      // Taken before the text is copied and searched, so that this work is not counted in the
      // delay.
      const Clock::time_point at = Clock::now();
      const std::string text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      const std::int64_t from = from_of(text);
      if (from < 0) {
        if (text.find("\"ended\"") != std::string::npos) {
          ++tally.ended;
        } else {
          ++tally.failures["watcher told: " + text.substr(0, 120)];
        }
        break;
      }
      if (from <= have) continue;  // the lines so far
      const auto sent = game.sent.find(from);
      if (sent != game.sent.end()) {
        tally.delays_ms.push_back(std::chrono::duration<double, std::milli>(at - sent->second).count());
      }
    }
  } catch (const std::exception& failure) {
    ++tally.failures[std::string("watcher: ") + failure.what()];
  }
  if (have > 0) --tally.watching;
}

struct Samples {
  long rss_before_kib = 0, peak_rss_kib = 0;
  double cpu_before = 0, peak_cpu_share = 0;  // cores, over a second
};

// The flag comes by reference because it changes while this loop runs.
boost::asio::awaitable<void> sample(pid_t server, const Tally& tally, int games, const bool& watchers_in,
                                    Samples& samples) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  double last_cpu = server_watch::family_cpu_seconds(server);
  double last_at = now_seconds();
  for (int tick = 0; tally.games_done < games; ++tick) {
    timer.expires_after(milliseconds(100));
    co_await timer.async_wait(boost::asio::use_awaitable);
    const long rss = server_watch::family_rss_kib(server);
    if (!watchers_in) samples.rss_before_kib = std::max(samples.rss_before_kib, rss);
    samples.peak_rss_kib = std::max(samples.peak_rss_kib, rss);
    // Ticks 9, 19, 29 and so on end ten waits of 100 ms. The CPU time is divided by the time that
    // really passed: 0.51 CPU seconds over 1.02 s is 0.5 cores.
    if (tick % 10 == 9) {
      const double cpu = server_watch::family_cpu_seconds(server);
      const double at = now_seconds();
      const double share = (cpu - last_cpu) / (at - last_at);
      if (!watchers_in) samples.cpu_before = std::max(samples.cpu_before, share);
      samples.peak_cpu_share = std::max(samples.peak_cpu_share, share);
      last_cpu = cpu;
      last_at = at;
    }
  }
}

}  // namespace

int watching(const Settings& settings) {
  std::vector<recordings::Recording> all = recordings::load(settings.recordings, 0);
  std::erase_if(all, [](const recordings::Recording& recording) { return recording.text.size() < 2000; });
  // Timing is limited to three candidates per game, 60 for 20 games, which leaves some to spare
  // for the length filter below. That filter needs the due times, so it must follow time_lines.
  if (all.size() > static_cast<std::size_t>(settings.games) * 3)
    all.resize(static_cast<std::size_t>(settings.games) * 3);
  if (!recordings::time_lines(all, test_support::prover_program(), settings.concurrency)) {
    std::fputs("a recording proves nothing\n", stderr);
    return 1;
  }
  // Games long enough for the watchers to follow them a while.
  std::erase_if(all, [](const recordings::Recording& recording) {
    return recording.due.back() > max_span || recording.due.back() < 3 * watchers_after;
  });
  if (all.size() < static_cast<std::size_t>(settings.games)) {
    std::fprintf(stderr, "only %zu recordings last %.0f to %.0f s\n", all.size(), 3 * watchers_after, max_span);
    return 1;
  }
  all.resize(static_cast<std::size_t>(settings.games));
  server_watch::raise_open_files(2L * settings.watchers + 1000);
  auto server = start_server(settings, settings.concurrency);
  const std::vector<std::string> tokens = register_players(server->port(), settings.games);
  boost::asio::io_context io;
  Tally tally;
  Samples samples;
  bool watchers_in = false;
  // Sized once and never resized, since the coroutines keep references to its elements.
  std::vector<Game> games(static_cast<std::size_t>(settings.games));
  const auto endpoint = load_client::loopback(server->port());
  for (std::size_t i = 0; i < games.size(); ++i) {
    boost::asio::co_spawn(io, play(endpoint, tokens[i], all[i], games[i], tally), boost::asio::detached);
  }
  boost::asio::co_spawn(io, sample(server->pid(), tally, settings.games, watchers_in, samples), boost::asio::detached);
  boost::asio::steady_timer join(io);
  join.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(watchers_after)));
  join.async_wait([&](beast::error_code) {
    watchers_in = true;
    // Watchers are dealt round the games in turn: 100 over 3 games gives 34, 33 and 33. The share
    // of a game without an id, or already done, is not passed to the others.
    for (int w = 0; w < settings.watchers; ++w) {
      Game& game = games[static_cast<std::size_t>(w % settings.games)];
      if (!game.id.empty() && !game.done)
        boost::asio::co_spawn(io, watch(endpoint, game, tally), boost::asio::detached);
    }
  });
  // Returns early once all the work is done; otherwise it stops at the limit, whatever is still
  // pending.
  io.run_for(std::chrono::seconds(static_cast<int>(max_span + 60)));
  server->stop();
  std::printf("watching (%s): %d games at their pace, %d watchers joining %.0f s in; %d joined, %d saw the end\n",
              engine(settings.db), settings.games, settings.watchers, watchers_after, tally.joined, tally.ended);
  std::printf(
      "  a line's delay from the game to each watcher: p50 %.1f ms, p99 %.1f ms, max %.1f ms over %zu (aim p99 "
      "at most 250 ms)\n",
      percentile(tally.delays_ms, 0.5), percentile(tally.delays_ms, 0.99), percentile(tally.delays_ms, 1.0),
      tally.delays_ms.size());
  std::printf(
      "  server and provers: CPU %.2f cores at most over a second before the watchers, %.2f after (aim at "
      "most 1 more)\n",
      samples.cpu_before, samples.peak_cpu_share);
  std::printf("  memory: %.0f MB before the watchers, %.0f MB at most after (aim at most 1 GB more)\n",
              samples.rss_before_kib / 1024.0, samples.peak_rss_kib / 1024.0);
  // Only the first ten distinct failures are printed, in the order of their text.
  int shown = 0;
  for (const auto& [what, count] : tally.failures) {
    if (shown++ < 10) std::printf("    %d: %s\n", count, what.c_str());
  }
  return tally.failures.empty() ? 0 : 1;
}

}  // namespace load_modes
