// Witnessed: G games at once, each a different player streaming a real
// recording over the witness WebSocket at its recorded pace (each line when
// the game's clock reaches it, at most ten messages a second, as the page
// sends), their starts spread over a ramp. Meanwhile the server's CPU and
// memory, with its provers', are sampled from /proc. Every verdict must
// say "witnessed".
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdio>
#include <map>
#include <thread>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"
#include "bench/server/recordings.h"
#include "bench/server/server_watch.h"

namespace load_modes {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr double max_span = 90;  // seconds of recorded play

struct Tally {
  std::map<std::string, int> verdicts;  // "witnessed", "recorded: why", or what went wrong
  int finished = 0;
  int streaming = 0;
  int most_streaming = 0;
};

// What the server says after its greeting, read while the game streams (as
// the page does, so that its pings are answered): the verdict, or a refusal.
struct Answer {
  bool in = false;
  nlohmann::json message;
  std::string failure;
};

boost::asio::awaitable<void> listen(std::shared_ptr<load_client::Witness> socket, std::shared_ptr<Answer> answer) {
  try {
    answer->message = co_await socket->receive();
  } catch (const std::exception& failure) {
    answer->failure = failure.what();
  }
  answer->in = true;
}

std::string outcome_of(const Answer& answer) {
  if (!answer.failure.empty()) return "failed: " + answer.failure;
  if (!answer.message.contains("verdict")) return "refused: " + answer.message.value("error", answer.message.dump());
  const nlohmann::json& verdict = answer.message["verdict"];
  const std::string board = verdict.value("board", "?");
  return board == "witnessed" ? board : board + ": " + verdict.value("reason", "");
}

boost::asio::awaitable<void> play(load_client::Endpoint server, std::string token, const recordings::Recording& made,
                                  Clock::time_point begin, Tally& tally) {
  // A game the server hands a seed is played from it, as long as the one
  // made beforehand.
  recordings::Recording seeded;
  const recordings::Recording* playing = &made;
  std::string outcome;
  bool streaming = false;
  try {
    const auto executor = co_await boost::asio::this_coro::executor;
    boost::asio::steady_timer timer(executor);
    timer.expires_at(begin);
    co_await timer.async_wait(boost::asio::use_awaitable);
    auto socket = std::make_shared<load_client::Witness>(executor);
    co_await socket->open(server);
    // (GCC 12 cannot keep a braced JSON literal alive across a co_await.)
    const nlohmann::json greeting{{"token", token}};
    co_await socket->send(greeting);
    const nlohmann::json hello = co_await socket->receive();
    if (!hello.contains("game")) throw std::runtime_error("no game: " + hello.dump());
    if (hello.contains("seed")) {
      seeded = recordings::seeded(hello["seed"].get<std::int64_t>(), made.due.back(), test_support::prover_program());
      playing = &seeded;
    }
    const recordings::Recording& recording = *playing;
    streaming = true;
    tally.most_streaming = std::max(tally.most_streaming, ++tally.streaming);
    auto answer = std::make_shared<Answer>();
    boost::asio::co_spawn(executor, listen(socket, answer), boost::asio::detached);
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    for (auto tick = start; !answer->in;) {
      tick += milliseconds(100);
      timer.expires_at(tick);
      co_await timer.async_wait(boost::asio::use_awaitable);
      if (sent == recording.lines.size()) continue;  // waiting for the verdict
      const double recorded = std::chrono::duration<double>(Clock::now() - start).count();
      std::string batch;
      const std::size_t from = sent + 1;
      while (sent < recording.lines.size() && recording.due[sent] <= recorded) batch += recording.lines[sent++];
      if (batch.empty()) continue;
      nlohmann::json message;
      message["from"] = from;
      message["lines"] = std::move(batch);
      co_await socket->send(message);
      if (sent == recording.lines.size()) {
        --tally.streaming;
        streaming = false;
      }
    }
    outcome = outcome_of(*answer);
    if (sent < recording.lines.size()) outcome += " (at line " + std::to_string(sent) + ")";
  } catch (const std::exception& failure) {
    outcome = std::string("failed: ") + failure.what();
  }
  if (outcome.rfind("witnessed", 0) != 0) outcome += " (" + playing->path + ")";
  if (streaming) --tally.streaming;
  ++tally.verdicts[outcome];
  ++tally.finished;
}

struct Samples {
  long peak_rss_kib = 0;
  double peak_cpu_share = 0;  // over any one second
};

// Every 100 ms the memory, every second the CPU, until every game is done.
boost::asio::awaitable<void> sample(pid_t server, const int& finished, int games, Samples& samples) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  double last_cpu = server_watch::family_cpu_seconds(server);
  double last_at = now_seconds();
  for (int tick = 0; finished < games; ++tick) {
    timer.expires_after(milliseconds(100));
    co_await timer.async_wait(boost::asio::use_awaitable);
    samples.peak_rss_kib = std::max(samples.peak_rss_kib, server_watch::family_rss_kib(server));
    if (tick % 10 == 9) {
      const double cpu = server_watch::family_cpu_seconds(server);
      const double at = now_seconds();
      samples.peak_cpu_share = std::max(samples.peak_cpu_share, (cpu - last_cpu) / (at - last_at));
      last_cpu = cpu;
      last_at = at;
    }
  }
}

}  // namespace

int witnessed(const Settings& settings) {
  std::vector<recordings::Recording> all = recordings::load(settings.recordings, 0);
  if (!recordings::time_lines(all, test_support::prover_program(), settings.concurrency)) {
    std::fputs("a recording proves nothing\n", stderr);
    return 1;
  }
  // The few games whose player sat at a question for minutes would only
  // make the run longer: the load keeps to games of at most max_span.
  std::erase_if(all, [](const recordings::Recording& recording) { return recording.due.back() > max_span; });
  if (all.size() < static_cast<std::size_t>(settings.games)) {
    std::fprintf(stderr, "only %zu recordings last at most %.0f s\n", all.size(), max_span);
    return 1;
  }
  all.resize(static_cast<std::size_t>(settings.games));
  double longest = 0;
  for (const auto& recording : all) longest = std::max(longest, recording.due.back());
  std::fprintf(stderr, "  %d recordings timed, the longest %.0f s; registering the players\n", settings.games, longest);
  server_watch::raise_open_files();
  auto server = start_server(settings, settings.concurrency);
  const std::vector<std::string> tokens = register_players(server->port(), settings.games);
  std::fprintf(stderr, "  streaming\n");
  boost::asio::io_context io;
  Tally tally;
  Samples samples;
  const pid_t pid = server->pid();
  const double cpu_before = server_watch::family_cpu_seconds(pid);
  const double start = now_seconds();
  const Clock::time_point origin = Clock::now() + milliseconds(200);
  for (int i = 0; i < settings.games; ++i) {
    const auto begin = origin + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(settings.ramp * i / settings.games));
    boost::asio::co_spawn(io,
                          play(load_client::loopback(server->port()), tokens[static_cast<std::size_t>(i)],
                               all[static_cast<std::size_t>(i)], begin, tally),
                          boost::asio::detached);
  }
  boost::asio::co_spawn(io, sample(pid, tally.finished, settings.games, samples), boost::asio::detached);
  io.run_for(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::duration<double>(settings.ramp + longest + 120)));
  const double wall = seconds_since(start);
  const double cpu = server_watch::family_cpu_seconds(pid) - cpu_before;
  server->stop();
  const int witnessed = tally.verdicts["witnessed"];
  std::printf(
      "witnessed (%s): %d games, started over %.0f s, the longest %.0f s of play; %d streaming at once at most\n",
      engine(settings.db), settings.games, settings.ramp, longest, tally.most_streaming);
  std::printf("  verdicts: %d witnessed of %d (aim all)\n", witnessed, settings.games);
  if (tally.finished < settings.games) std::printf("    %d: no verdict in time\n", settings.games - tally.finished);
  int shown = 0;
  for (const auto& [what, count] : tally.verdicts) {
    if (what != "witnessed" && shown++ < 10) std::printf("    %d: %s\n", count, what.c_str());
  }
  std::printf(
      "  server and provers: CPU %.2f cores on average over %.0f s, %.2f at most over a second (aim at most 1)\n",
      cpu / wall, wall, samples.peak_cpu_share);
  std::printf("  memory: %.0f MB at most (aim at most 300 MB)\n", samples.peak_rss_kib / 1024.0);
  return witnessed == settings.games ? 0 : 1;
}

}  // namespace load_modes
