/*
 * Holds what the load modes share: starting the server, making further databases, registering
 * players, and the clock and percentile behind the printed figures. Times are seconds on the
 * steady clock, so they are good for differences but are no time of day. Setup that falls short
 * throws, so that no mode measures a half-prepared server.
 */
#include <libpq-fe.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <stdexcept>

#include "bench/server/load_client.h"
#include "bench/server/load_modes.h"

namespace load_modes {

std::unique_ptr<test_support::ServerProcess> start_server(const Settings& settings, int workers) {
  return std::make_unique<test_support::ServerProcess>(
      settings.db, std::vector<std::string>{"--workers", std::to_string(workers), "--submit-rate", "0",
                                            "--connections-per-address", "0"});
}

// Whatever lacks the sqlite: prefix counts as PostgreSQL.
const char* engine(const std::string& db) { return db.rfind("sqlite:", 0) == 0 ? "SQLite" : "PostgreSQL"; }

std::string another_db(const std::string& db, int round) {
  const std::string suffix = "_" + std::to_string(round);
  // For SQLite a new path is enough; no file is made here.
  if (db.rfind("sqlite:", 0) == 0) return db + suffix;
  // postgresql://USER@/NAME?host=DIR, as tests/server/postgres.sh gives it.
  const std::size_t slash = db.find("@/");
  const std::size_t end = db.find('?', slash == std::string::npos ? 0 : slash);
  if (slash == std::string::npos || end == std::string::npos) throw std::runtime_error("no database name in " + db);
  const std::string name = db.substr(slash + 2, end - slash - 2) + suffix;
  PGconn* connection = PQconnectdb(db.c_str());
  // The connection is not checked on its own: if it failed, the status is not PGRES_COMMAND_OK
  // either, and both cases reach the throw after the cleanup.
  PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
  const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  PQfinish(connection);
  if (!made) throw std::runtime_error("could not make the database " + name);
  return db.substr(0, slash + 2) + name + db.substr(end);
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank in the sorted copy. For three values and a share of 0.5 this is 0.5
  // * 2 + 0.5 = 1.5, cut to index 1, the middle one.
  const std::size_t at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double seconds_since(double start) { return now_seconds() - start; }

std::vector<std::string> register_players(unsigned short port, int count) {
  boost::asio::io_context io;
  std::vector<std::string> tokens(static_cast<std::size_t>(count));
  int next = 0;
  int failed = 0;
  int done = 0;
  // The closure needs a name that outlives the run, because its coroutines reach their captures
  // through it.
  auto registrar = [&]() -> boost::asio::awaitable<void> {
    // Sixteen coroutines share these plain counters without a lock, since one thread runs them all
    // and they switch only at co_await. Each index is taken once, so token i belongs to player i.
    for (int i; (i = next++) < count;) {
      const nlohmann::json name{{"name", "load-" + std::to_string(i)}};
      const load_client::Reply reply =
          co_await load_client::request(load_client::loopback(port), "POST", "/api/v1/players", name.dump());
      const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
      if (reply.status != 201 || !body.contains("token")) {
        ++failed;
        continue;
      }
      tokens[static_cast<std::size_t>(i)] = body["token"].get<std::string>();
      ++done;
    }
  };
  for (int client = 0; client < 16; ++client) boost::asio::co_spawn(io, registrar(), boost::asio::detached);
  io.run_for(std::chrono::seconds(120));
  // Counts refusals and requests still unanswered after 120 seconds alike: 95 done of 100 with 3
  // refused reports 5 not registered, 3 of them refused.
  if (done < count)
    throw std::runtime_error(std::to_string(count - done) + " players were not registered (" + std::to_string(failed) +
                             " refused)");
  return tokens;
}

}  // namespace load_modes
