// Attack: one address (127.0.0.2) attacks the server at full speed in one
// way at a time while honest clients on other addresses (127.0.0.3 on)
// submit real recordings and take names, each for a fixed time against a
// server of its own with its ordinary limits. The attacks:
//   costly    the longest recordings, sent again and again
//   idle      10,000 witness sockets that never say hello
//   flood     witness sockets flooding messages of lines
//   slow      request headers a byte every few seconds
// and "none", the honest load alone, to hold the others against. Printed:
// the honest clients' submit and name p50 and p99 and their errors, what
// the attacker got, and the server's CPU (its own threads, not its
// provers) and its peak resident memory.
#include <sys/resource.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"
#include "bench/server/recordings.h"
#include "bench/server/server_watch.h"

namespace load_modes {
namespace {

namespace asio = boost::asio;
using asio::use_awaitable;
using asio::ip::address;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

const address attacker = asio::ip::make_address("127.0.0.2");
constexpr int honest_addresses = 20;  // 127.0.0.3 to 127.0.0.22
constexpr double names_a_second = 1;
constexpr int idle_sockets = 10'000;
constexpr int flood_sockets = 32;
constexpr int slow_sockets = 1'000;
constexpr int costly_at_once = 64;
// The idle and slow sockets open over this many seconds: all at once, the
// kernel's queue of connections not yet accepted overflows, and those
// dropped try again only after seconds.
constexpr double ramp = 2;

address honest(int n) { return asio::ip::make_address_v4(0x7F000003u + static_cast<unsigned>(n % honest_addresses)); }

struct Honest {
  int started = 0;              // submits and names begun
  std::vector<double> submits;  // seconds, of 201s
  std::vector<double> names;
  std::map<std::string, int> errors;
};

struct Attacked {
  std::map<std::string, int> outcomes;  // what the attacker met, counted
  long sent = 0;                        // requests, upgrades, messages or header bytes sent
  int open = 0;                         // connections open now, and at most
  int most_open = 0;
  void opened() { most_open = std::max(most_open, ++open); }
};

std::string what_of(const load_client::Reply& reply) {
  return reply.status ? std::to_string(reply.status) : reply.error;
}

asio::awaitable<void> wait_until(Clock::time_point when) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_at(when);
  co_await timer.async_wait(use_awaitable);
}

asio::awaitable<void> pause(double seconds) {
  co_await wait_until(Clock::now() +
                      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// The honest load: `rate` unique submits a second and a name a second,
// open loop, spread over the honest addresses.
asio::awaitable<void> honest_submit(load_client::Endpoint server, int n, std::string token, std::string text,
                                    Honest& tally) {
  ++tally.started;
  const auto begin = Clock::now();
  const load_client::Reply reply =
      co_await load_client::request(server, "POST", "/api/v1/runs", text, token, honest(n));
  const double took = std::chrono::duration<double>(Clock::now() - begin).count();
  if (reply.status == 201) {
    tally.submits.push_back(took);
  } else {
    ++tally.errors["submit " + what_of(reply)];
  }
}

asio::awaitable<void> honest_name(load_client::Endpoint server, int n, std::string name, Honest& tally) {
  ++tally.started;
  const auto begin = Clock::now();
  const nlohmann::json body{{"name", name}};
  const load_client::Reply reply =
      co_await load_client::request(server, "POST", "/api/v1/players", body.dump(), "", honest(n));
  const double took = std::chrono::duration<double>(Clock::now() - begin).count();
  if (reply.status == 201) {
    tally.names.push_back(took);
  } else {
    ++tally.errors["name " + what_of(reply)];
  }
}

// Submits at `rate` a second, each a recording of its own, and names at
// one a second, open loop: each starts when it is due, answered or not.
asio::awaitable<void> honest_submits(load_client::Endpoint server, const std::vector<std::string>& tokens,
                                     const std::vector<recordings::Recording>& games, double rate,
                                     Clock::time_point end, Honest& tally) {
  const auto executor = co_await asio::this_coro::executor;
  const auto origin = Clock::now();
  for (std::size_t i = 0; i < games.size(); ++i) {
    const auto due = origin + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(i) / rate));
    if (due >= end) break;
    co_await wait_until(due);
    const int n = static_cast<int>(i);
    asio::co_spawn(
        executor,
        honest_submit(server, n, tokens[static_cast<std::size_t>(n % honest_addresses)], games[i].text, tally),
        asio::detached);
  }
}

asio::awaitable<void> honest_names(load_client::Endpoint server, Clock::time_point end, int round, Honest& tally) {
  const auto executor = co_await asio::this_coro::executor;
  const auto origin = Clock::now();
  for (int i = 0;; ++i) {
    const auto due =
        origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / names_a_second));
    if (due >= end) break;
    co_await wait_until(due);
    const std::string name = "honest " + std::to_string(round) + "-" + std::to_string(i);
    asio::co_spawn(executor, honest_name(server, i, name, tally), asio::detached);
  }
}

// A raw connection from the attacker's address; throws when refused.
asio::awaitable<tcp::socket> attacker_socket(load_client::Endpoint server) {
  tcp::socket socket(co_await asio::this_coro::executor);
  load_client::bind_to(socket, attacker);
  co_await socket.async_connect(server, use_awaitable);
  co_return socket;
}

// Reads until the server closes; what it said first, if anything.
asio::awaitable<std::string> until_closed(tcp::socket& socket) {
  std::array<char, 4096> buffer{};
  std::string first;
  for (;;) {
    boost::system::error_code error;
    const std::size_t got =
        co_await socket.async_read_some(asio::buffer(buffer), asio::redirect_error(use_awaitable, error));
    if (error) co_return first.empty() ? "closed, nothing said" : first;
    if (first.empty()) first = std::string(buffer.data(), std::min<std::size_t>(got, 12));
  }
}

std::string upgrade_request(unsigned short port) {
  return "GET /api/v1/witness HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

// Costly: the longest recording, submitted again and again by one player.
asio::awaitable<void> costly(load_client::Endpoint server, std::string token, const std::string& text,
                             Clock::time_point end, Attacked& tally) {
  while (Clock::now() < end) {
    const load_client::Reply reply =
        co_await load_client::request(server, "POST", "/api/v1/runs", text, token, attacker);
    ++tally.sent;
    ++tally.outcomes[what_of(reply)];
  }
}

// Idle: a witness socket that upgrades and then says nothing, again each
// time the server closes it.
asio::awaitable<void> idle(load_client::Endpoint server, double start, Clock::time_point end, Attacked& tally) {
  co_await pause(start);
  while (Clock::now() < end) {
    try {
      tcp::socket socket = co_await attacker_socket(server);
      tally.opened();
      struct Closed {
        Attacked& tally;
        ~Closed() { --tally.open; }
      } closed{tally};
      co_await asio::async_write(socket, asio::buffer(upgrade_request(server.port())), use_awaitable);
      ++tally.sent;
      ++tally.outcomes[co_await until_closed(socket)];
    } catch (const std::exception& failure) {
      ++tally.outcomes[failure.what()];
    }
    co_await pause(1);
  }
}

// What the server says to a flooding socket, read beside the flood: once
// it refuses, the socket goes.
asio::awaitable<void> hear(std::shared_ptr<load_client::Witness> socket, std::shared_ptr<std::string> said) {
  try {
    const nlohmann::json message = co_await socket->receive();
    *said = "refused: " + message.value("error", message.dump());
  } catch (const std::exception& failure) {
    *said = std::string("closed: ") + failure.what();
  }
  socket->drop();
}

// Flood: a witnessed game whose client sends one-line messages as fast as
// the socket takes them, again each time the server refuses or closes it.
asio::awaitable<void> flood(load_client::Endpoint server, std::string token, Clock::time_point end, Attacked& tally) {
  const auto executor = co_await asio::this_coro::executor;
  while (Clock::now() < end) {
    auto said = std::make_shared<std::string>();
    try {
      auto socket = std::make_shared<load_client::Witness>(executor);
      co_await socket->open(server, attacker);
      tally.opened();
      struct Closed {
        Attacked& tally;
        ~Closed() { --tally.open; }
      } closed{tally};
      const nlohmann::json hello{{"token", token}};
      co_await socket->send(hello);
      const nlohmann::json answer = co_await socket->receive();
      if (!answer.contains("game")) {
        ++tally.outcomes["hello refused: " + answer.value("error", std::string())];
        co_await pause(1);
        continue;
      }
      asio::co_spawn(executor, hear(socket, said), asio::detached);
      for (std::int64_t line = 1; said->empty() && Clock::now() < end; ++line) {
        const nlohmann::json lines{{"from", line}, {"lines", "key " + std::to_string(line) + " right\n"}};
        co_await socket->send(lines);
        ++tally.sent;
      }
      if (said->empty()) socket->drop();
    } catch (const std::exception& failure) {
      // The write the refusal cut short; or no connection at all.
      if (said->empty() && Clock::now() < end) *said = std::string("failed: ") + failure.what();
    }
    ++tally.outcomes[said->empty() ? "open at the end" : *said];
  }
}

// Slow: a request's header a byte every 3 s, again each time it is cut.
asio::awaitable<void> slow(load_client::Endpoint server, double start, Clock::time_point end, Attacked& tally) {
  co_await pause(start);
  const std::string header = "POST /api/v1/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n";
  while (Clock::now() < end) {
    try {
      tcp::socket socket = co_await attacker_socket(server);
      tally.opened();
      struct Closed {
        Attacked& tally;
        ~Closed() { --tally.open; }
      } closed{tally};
      for (std::size_t at = 0; Clock::now() < end; at = (at + 1) % header.size()) {
        co_await asio::async_write(socket, asio::buffer(&header[at], 1), use_awaitable);
        ++tally.sent;
        co_await pause(3);
      }
    } catch (const std::exception& failure) {
      ++tally.outcomes[failure.what()];
    }
    co_await pause(1);
  }
}

// Players registered from an address, one after another.
std::vector<std::string> names_from(unsigned short port, const std::string& prefix, int count,
                                    std::function<address(int)> from) {
  asio::io_context io;
  std::vector<std::string> tokens;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        for (int i = 0; i < count; ++i) {
          const nlohmann::json name{{"name", prefix + std::to_string(i)}};
          const load_client::Reply reply = co_await load_client::request(load_client::loopback(port), "POST",
                                                                         "/api/v1/players", name.dump(), "", from(i));
          const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
          if (reply.status != 201 || !body.contains("token")) throw std::runtime_error("no name: " + reply.body);
          tokens.push_back(body["token"].get<std::string>());
        }
      },
      [](std::exception_ptr failure) {
        if (failure) std::rethrow_exception(failure);
      });
  io.run();
  return tokens;
}

void print_counts(const std::map<std::string, int>& counts) {
  for (const auto& [what, count] : counts) std::printf(" [%s: %d]", what.c_str(), count);
}

// The server, with its ordinary limits, and the open-file limit the tool
// holds or `files`, set on the running server (as prlimit does) once it
// has raised its own soft limit to its hard one.
std::unique_ptr<test_support::ServerProcess> start(const Settings& settings, int round, long files) {
  auto server = std::make_unique<test_support::ServerProcess>(
      another_db(settings.db, round), std::vector<std::string>{"--workers", std::to_string(settings.concurrency)});
  const rlimit limit{static_cast<rlim_t>(files), static_cast<rlim_t>(files)};
  if (files > 0 && prlimit(server->pid(), RLIMIT_NOFILE, &limit, nullptr) != 0) {
    throw std::runtime_error("could not set the server's open-file limit");
  }
  return server;
}

int one_round(const Settings& settings, const std::string& attack, int round, const std::string& longest,
              const std::vector<recordings::Recording>& games) {
  const auto started = start(settings, round, settings.server_files);
  test_support::ServerProcess& server = *started;
  const unsigned short port = server.port();
  const load_client::Endpoint endpoint = load_client::loopback(port);
  const std::vector<std::string> tokens =
      names_from(port, "honest player " + std::to_string(round) + "-", honest_addresses, honest);
  const int attackers = attack == "flood" ? flood_sockets : attack == "costly" ? 1 : 0;
  const std::vector<std::string> attacker_tokens =
      names_from(port, "attacker " + std::to_string(round) + "-", attackers, [](int) { return attacker; });

  Honest honest_tally;
  Attacked attacked;
  const pid_t pid = server.pid();
  const double cpu_before = server_watch::own_cpu_seconds(pid);
  const auto begin = Clock::now();
  const auto end = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.seconds));
  asio::io_context attacks;
  auto spawn = [&](asio::awaitable<void> task) { asio::co_spawn(attacks, std::move(task), asio::detached); };
  if (attack == "costly") {
    for (int i = 0; i < costly_at_once; ++i) spawn(costly(endpoint, attacker_tokens[0], longest, end, attacked));
  } else if (attack == "idle") {
    for (int i = 0; i < idle_sockets; ++i) spawn(idle(endpoint, ramp * i / idle_sockets, end, attacked));
  } else if (attack == "flood") {
    for (const std::string& token : attacker_tokens) spawn(flood(endpoint, token, end, attacked));
  } else if (attack == "slow") {
    for (int i = 0; i < slow_sockets; ++i) spawn(slow(endpoint, ramp * i / slow_sockets, end, attacked));
  }
  std::thread attacking([&] { attacks.run_until(end + std::chrono::seconds(1)); });
  asio::io_context io;
  asio::co_spawn(io, honest_submits(endpoint, tokens, games, settings.rate, end, honest_tally), asio::detached);
  asio::co_spawn(io, honest_names(endpoint, end, round, honest_tally), asio::detached);
  // Answers still due when the time is up get 30 s more.
  io.run_until(end + std::chrono::seconds(30));
  attacking.join();
  const double cpu = server_watch::own_cpu_seconds(pid) - cpu_before;
  const double took = std::chrono::duration<double>(Clock::now() - begin).count();
  const long peak = server_watch::peak_rss_kib(pid);
  const int status = server.stop();

  std::printf("attack %s, %.0f s (127.0.0.2 attacks; honest clients on 127.0.0.3-%d)", attack.c_str(), settings.seconds,
              2 + honest_addresses);
  if (settings.server_files > 0) std::printf(", the server's open-file limit %ld", settings.server_files);
  std::printf("\n");
  if (attack != "none") {
    std::printf("  attacker: %ld sent", attacked.sent);
    if (attacked.most_open > 0) std::printf(", at most %d connections open at once", attacked.most_open);
    std::printf(";");
    print_counts(attacked.outcomes);
    std::printf("\n");
  }
  int errors = 0;
  for (const auto& [what, count] : honest_tally.errors) errors += count;
  if (const int unanswered =
          honest_tally.started - errors - static_cast<int>(honest_tally.submits.size() + honest_tally.names.size())) {
    honest_tally.errors["unanswered 30 s after the end"] = unanswered;
    errors += unanswered;
  }
  std::printf("  honest submits: %zu, p50 %.0f ms, p99 %.0f ms; names: %zu, p50 %.0f ms, p99 %.0f ms; errors: %d",
              honest_tally.submits.size(), 1000 * percentile(honest_tally.submits, 0.5),
              1000 * percentile(honest_tally.submits, 0.99), honest_tally.names.size(),
              1000 * percentile(honest_tally.names, 0.5), 1000 * percentile(honest_tally.names, 0.99), errors);
  print_counts(honest_tally.errors);
  std::printf("\n  server: %.1f CPU s in %.0f s beyond its provers (%.0f %% of a core), peak RSS %.1f MB, exit %d\n",
              cpu, took, 100 * cpu / took, peak / 1024.0, status);
  std::fflush(stdout);
  return errors == 0 ? 0 : 1;
}

}  // namespace

int attack(const Settings& settings) {
  const std::string& which = settings.attack;
  const std::vector<std::string> attacks = which.empty()
                                               ? std::vector<std::string>{"none", "costly", "idle", "flood", "slow"}
                                               : std::vector<std::string>{which};
  for (const std::string& name : attacks) {
    if (name != "none" && name != "costly" && name != "idle" && name != "flood" && name != "slow") {
      throw std::runtime_error("no attack " + name + ": none, costly, idle, flood or slow");
    }
  }
  // The attacker's own sockets, and the server's (it inherits the limit).
  server_watch::raise_open_files(4 * idle_sockets);
  const std::size_t each = static_cast<std::size_t>(std::ceil(settings.rate * settings.seconds));
  const std::vector<recordings::Recording> all = recordings::load(settings.recordings, each * attacks.size());
  // The costliest to prove is the longest game.
  std::string longest;
  for (const recordings::Recording& game : settings.costly.empty() ? all : recordings::load(settings.costly, 0)) {
    if (game.text.size() > longest.size()) longest = game.text;
  }
  int failed = 0;
  for (std::size_t round = 0; round < attacks.size(); ++round) {
    const std::vector<recordings::Recording> games(all.begin() + static_cast<long>(round * each),
                                                   all.begin() + static_cast<long>((round + 1) * each));
    failed += one_round(settings, attacks[round], static_cast<int>(round) + 1, longest, games);
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace load_modes
