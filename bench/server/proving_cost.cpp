// Proving cost: the same recordings proven by the bare gulpquest-verify
// (one exec per file, the file on its standard input), C processes at
// once, and proven through the API by a server with C provers and 2C
// clients, one after the other in one run: their wall times, and the CPU
// each spent.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdio>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"
#include "bench/server/recordings.h"
#include "bench/server/server_watch.h"

extern char** environ;

namespace load_modes {
namespace {

struct Spent {
  double wall = 0;
  double cpu = 0;  // user and system seconds of every process that proved
};

double cpu_of_reaped_children() {
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// Every recording replayed, `at_once` at a time; the failures counted.
Spent replay_bare(const std::vector<recordings::Recording>& all, int at_once, int& failures) {
  const double cpu_before = cpu_of_reaped_children();
  const double start = now_seconds();
  std::size_t next = 0;
  int running = 0;
  while (next < all.size() || running > 0) {
    while (running < at_once && next < all.size()) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, all[next++].path.c_str(), O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      std::string program = test_support::prover_program();
      char* argv[] = {program.data(), nullptr};
      pid_t child = -1;
      if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0) {
        ++running;
      } else {
        ++failures;
      }
      posix_spawn_file_actions_destroy(&actions);
    }
    int status = 0;
    if (waitpid(-1, &status, 0) <= 0) break;
    --running;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  return Spent{seconds_since(start), cpu_of_reaped_children() - cpu_before};
}

// Every recording proven through POST /api/v1/runs by a server of
// `provers` provers, the server's CPU with its provers'; the answers other
// than 201 counted. Twice as
// many clients as provers keep each prover's next recording queued while
// an answer travels, as many players would, within the server's queue.
Spent prove_through_api(const Settings& settings, const std::vector<recordings::Recording>& all, int provers,
                        int& failures) {
  const int clients = 2 * provers;
  auto server = start_server(settings, provers);
  const std::string token = register_players(server->port(), 1).front();
  boost::asio::io_context io;
  std::size_t next = 0;
  auto client = [&]() -> boost::asio::awaitable<void> {
    for (std::size_t i; (i = next++) < all.size();) {
      const load_client::Reply reply = co_await load_client::request(load_client::loopback(server->port()), "POST",
                                                                     "/api/v1/runs", all[i].text, token);
      if (reply.status != 201) {
        if (failures++ < 3) std::fprintf(stderr, "  %d %s%s\n", reply.status, reply.body.c_str(), reply.error.c_str());
      }
    }
  };
  const double start = now_seconds();
  for (int c = 0; c < clients; ++c) boost::asio::co_spawn(io, client(), boost::asio::detached);
  io.run_for(std::chrono::seconds(600));
  const double wall = seconds_since(start);
  const double cpu = server_watch::family_cpu_seconds(server->pid());
  server->stop();
  return Spent{wall, cpu};
}

}  // namespace

int proving_cost(const Settings& settings) {
  const std::vector<recordings::Recording> all =
      recordings::load(settings.recordings, static_cast<std::size_t>(settings.count));
  // The two in turn, three times, so that a neighbour's load on a shared
  // machine falls on both alike; the medians are compared.
  constexpr int rounds = 3;
  int bare_failures = 0;
  int api_failures = 0;
  std::vector<double> bare;
  std::vector<double> api;
  std::vector<double> bare_cpu;
  std::vector<double> api_cpu;
  for (int round = 0; round < rounds; ++round) {
    const Spent replayed = replay_bare(all, settings.concurrency, bare_failures);
    bare.push_back(replayed.wall);
    bare_cpu.push_back(replayed.cpu);
    Settings fresh = settings;
    if (round > 0) fresh.db = another_db(settings.db, round);
    const Spent proven = prove_through_api(fresh, all, settings.concurrency, api_failures);
    api.push_back(proven.wall);
    api_cpu.push_back(proven.cpu);
  }
  const auto list = [](const std::vector<double>& walls) {
    std::string text;
    for (const double wall : walls) text += (text.empty() ? "" : ", ") + std::to_string(wall).substr(0, 4);
    return text;
  };
  const double bare_wall = percentile(bare, 0.5);
  const double api_wall = percentile(api, 0.5);
  std::printf("proving cost: %d recordings, %d at once (the API's: %d provers, %d clients), %d rounds\n",
              settings.count, settings.concurrency, settings.concurrency, 2 * settings.concurrency, rounds);
  std::printf("  bare gulpquest-verify: %.2f s (%s; %d failed)\n", bare_wall, list(bare).c_str(), bare_failures);
  std::printf("  through the API (%s): %.2f s (%s; %d not 201)\n", engine(settings.db), api_wall, list(api).c_str(),
              api_failures);
  std::printf("  ratio API / bare: %.2f (aim at most 1.0)\n", api_wall / bare_wall);
  const double bare_spent = percentile(bare_cpu, 0.5);
  const double api_spent = percentile(api_cpu, 0.5);
  std::printf("  CPU, bare / the server and its provers: %.2f s / %.2f s (%.2f)\n", bare_spent, api_spent,
              api_spent / bare_spent);
  std::printf("  CPU a proof, bare / through the API: %.2f ms / %.2f ms (aim at most 1.0 through the API)\n",
              1000 * bare_spent / settings.count, 1000 * api_spent / settings.count);
  std::printf("  proving rate: %.1f recordings/s\n", settings.count / api_wall);
  return bare_failures + api_failures == 0 ? 0 : 1;
}

}  // namespace load_modes
