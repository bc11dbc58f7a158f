// Submit latency: an open-loop load. Submits start on a fixed schedule,
// `rate` a second for `seconds`, each a recording of its own from a player
// of its own among many, whether or not earlier ones have been answered; a
// submit's time runs from its scheduled start to its answer.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cmath>
#include <cstdio>
#include <map>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"
#include "bench/server/recordings.h"

namespace load_modes {
namespace {

constexpr int players = 100;

struct Tally {
  std::vector<double> latencies;  // of 201s, in seconds
  std::map<std::string, int> errors;
};

// The text and the tally are references held across the wait, so the caller must keep both alive
// until the loop has stopped; the token is the coroutine's own copy.
boost::asio::awaitable<void> submit(unsigned short port, std::string token, const std::string& text, double due,
                                    Tally& tally) {
  const load_client::Reply reply =
      co_await load_client::request(load_client::loopback(port), "POST", "/api/v1/runs", text, token);
  // Measured from the scheduled moment, so a late launch counts as waiting: due at 0.5, launched
  // at 0.7 and answered at 0.8 makes 0.3 seconds.
  const double took = now_seconds() - due;
  if (reply.status == 201) {
    tally.latencies.push_back(took);
  } else {
    // Status 0 means that no answer came, so such failures are grouped by their error text
    // instead.
    ++tally.errors[reply.status ? std::to_string(reply.status) : reply.error];
  }
}

}  // namespace

int submit_latency(const Settings& settings) {
  // Rounded up: 2.5 a second for 3 seconds makes 8 submits, the last at 7 / 2.5 = 2.8 seconds.
  // Loading throws if the folder holds fewer, before any server is started.
  const std::size_t total = static_cast<std::size_t>(std::ceil(settings.rate * settings.seconds));
  const std::vector<recordings::Recording> all = recordings::load(settings.recordings, total);
  auto server = start_server(settings, settings.concurrency);
  const std::vector<std::string> tokens = register_players(server->port(), players);
  boost::asio::io_context io;
  Tally tally;
  // The half second of lead lets the loop start before the first submit is due. The same instant
  // is kept as plain seconds below, on the clock that now_seconds() reads.
  const auto origin = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  const double start = std::chrono::duration<double>(origin.time_since_epoch()).count();
  auto schedule = [&]() -> boost::asio::awaitable<void> {
    boost::asio::steady_timer timer(io);
    for (std::size_t i = 0; i < total; ++i) {
      // Computed from the index and not from the previous wake-up, so delays do not add up. If the
      // schedule falls behind, the expired timer fires at once and it catches up.
      const double offset = static_cast<double>(i) / settings.rate;
      timer.expires_at(origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(offset)));
      co_await timer.async_wait(boost::asio::use_awaitable);
      // Spawned and not awaited, which is what keeps slow answers from holding back later submits.
      // Players take turns: with 100 of them, submit 100 is player 0's second.
      boost::asio::co_spawn(io, submit(server->port(), tokens[i % tokens.size()], all[i].text, start + offset, tally),
                            boost::asio::detached);
    }
  };
  boost::asio::co_spawn(io, schedule(), boost::asio::detached);
  // Returns early once no work is left; otherwise it allows 90 seconds past the load for late
  // answers.
  io.run_for(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::duration<double>(settings.seconds + 90)));
  server->stop();
  int errors = 0;
  for (const auto& [what, count] : tally.errors) errors += count;
  std::printf("submit latency (%s): %.1f submits/s for %.0f s, %zu submits, %d workers\n", engine(settings.db),
              settings.rate, settings.seconds, total, settings.concurrency);
  std::printf("  p50 %.0f ms, p99 %.0f ms, max %.0f ms (aim p99 at most 250 ms)\n",
              1000 * percentile(tally.latencies, 0.5), 1000 * percentile(tally.latencies, 0.99),
              1000 * percentile(tally.latencies, 1.0));
  std::printf("  errors: %d", errors);
  for (const auto& [what, count] : tally.errors) std::printf(" [%s: %d]", what.c_str(), count);
  std::printf("\n");
  // Submits still unanswered when the loop stops are in neither tally, so a lack of errors is not
  // enough and the count of latencies must match as well.
  return errors == 0 && tally.latencies.size() == total ? 0 : 1;
}

}  // namespace load_modes
