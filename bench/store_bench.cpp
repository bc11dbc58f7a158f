// The store's board and rank queries over a large board, and the cost of one
// durable run. The board is filled straight through the engine, in one
// transaction, since a million commits of one run each would take hours.
//   STORE_URL   the store (default: an SQLite file in a fresh temporary folder)
//   STORE_RUNS  how many runs to fill it with (default 1000000)
// For PostgreSQL: url=$(bash tests/server/postgres.sh start /tmp/gq-bench-pg);
// STORE_URL=$url build/bench/bench/store_bench; bash tests/server/postgres.sh stop /tmp/gq-bench-pg
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/store/store.h"

namespace {

constexpr std::int64_t first_day = 20454;  // 1 January 2026
constexpr std::int64_t day_ms = 86400000;
constexpr std::int64_t players = 1000;

std::int64_t environment_number(const char* name, std::int64_t otherwise) {
  const char* value = std::getenv(name);
  return value ? std::atoll(value) : otherwise;
}

// The counts per score that the store keeps beside its runs.
const std::string count_scores =
    "INSERT INTO board_scores (board, score, runs) SELECT board, score, count(*) FROM runs GROUP BY board, score;";

// Runs spread over 30 days, one in four witnessed, one in three a daily game
// of the recorded board; scores in steps of 5 from 0 to 9,995, as the game
// awards them, so that every score is shared by hundreds of runs.
void fill_sqlite(const std::string& path, std::int64_t runs) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string sql =
      "BEGIN;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(players) +
      ") INSERT INTO players (name, name_key, token_hash, created) "
      "SELECT 'player' || i, 'player' || i, 'token' || i, 0 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(runs) +
      ") INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended,"
      " submitted, ranked, daily, note, identity) SELECT 1 + i % 1000,"
      " CASE WHEN i % 4 = 0 THEN 'witnessed' ELSE 'recorded' END, printf('%016x', i),"
      " abs(random()) % 2000 * 5, 1 + i % 9, i % 300, 60.5, 'caught', " +
      std::to_string(first_day * day_ms) + " + i * " + std::to_string(30 * day_ms / runs + 1) +
      ", 1, CASE WHEN i % 4 <> 0 AND i % 3 = 0 THEN " + std::to_string(first_day) + " + i * 30 / " +
      std::to_string(runs) + " END, '', printf('%016x', i) FROM n;" + count_scores + "COMMIT; ANALYZE;";
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error("filling the SQLite store: " + message);
  }
  sqlite3_close(db);
}

void fill_postgresql(const std::string& url, std::int64_t runs) {
  std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(url.c_str()), PQfinish);
  std::string sql =
      "INSERT INTO players (name, name_key, token_hash, created) SELECT 'player' || i, 'player' || i,"
      " 'token' || i, 0 FROM generate_series(1, " +
      std::to_string(players) +
      ") i;"
      "INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended,"
      " submitted, ranked, daily, note, identity) SELECT 1 + i % 1000,"
      " CASE WHEN i % 4 = 0 THEN 'witnessed' ELSE 'recorded' END, lpad(to_hex(i), 16, '0'),"
      " (random() * 1999)::bigint * 5, 1 + i % 9, i % 300, 60.5, 'caught', " +
      std::to_string(first_day * day_ms) + " + i * " + std::to_string(30 * day_ms / runs + 1) +
      ", true, CASE WHEN i % 4 <> 0 AND i % 3 = 0 THEN " + std::to_string(first_day) + " + i * 30 / " +
      std::to_string(runs) + " END, '', lpad(to_hex(i), 16, '0') FROM generate_series(1::bigint, " + std::to_string(runs) + ") i;" + count_scores;
  for (const std::string& statement : {sql, std::string("VACUUM ANALYZE")}) {
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection.get(), statement.c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      throw std::runtime_error(std::string("filling the PostgreSQL store: ") + PQerrorMessage(connection.get()));
    }
  }
}

// The folder of the SQLite file the benchmark made, removed at exit.
struct MadeFolder {
  std::string path;
  ~MadeFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

// One filled store for every benchmark of the run.
store::Store& filled_store() {
  static MadeFolder folder;
  static std::unique_ptr<store::Store> scores = [] {
    std::int64_t runs = environment_number("STORE_RUNS", 1000000);
    const char* given = std::getenv("STORE_URL");
    std::string url;
    if (given) {
      url = given;
    } else {
      char pattern[] = "/tmp/gq-store-bench.XXXXXX";
      folder.path = mkdtemp(pattern);
      url = "sqlite:" + folder.path + "/scores.db";
    }
    store::open(url);  // the schema
    if (url.starts_with("sqlite:")) {
      fill_sqlite(url.substr(7), runs);
    } else {
      fill_postgresql(url, runs);
    }
    return store::open(url);
  }();
  return *scores;
}

// A run a given share of the way down the board's scores (0: the best).
store::Run run_at(double fraction) {
  auto best = filled_store().board({.board = store::Board::recorded, .limit = 1}).front();
  best.score = static_cast<std::int64_t>(best.score * (1 - fraction));
  return best;
}

void BM_board_all_time(benchmark::State& state) {
  auto& scores = filled_store();
  for (auto _ : state) benchmark::DoNotOptimize(scores.board({.board = store::Board::recorded}));
}
BENCHMARK(BM_board_all_time);

void BM_board_last_day(benchmark::State& state) {
  auto& scores = filled_store();
  std::int64_t since = (first_day + 29) * day_ms;
  for (auto _ : state) benchmark::DoNotOptimize(scores.board({.board = store::Board::recorded, .since = since}));
}
BENCHMARK(BM_board_last_day);

void BM_board_daily(benchmark::State& state) {
  auto& scores = filled_store();
  for (auto _ : state)
    benchmark::DoNotOptimize(scores.board({.board = store::Board::recorded, .daily = first_day + 15}));
}
BENCHMARK(BM_board_daily);

// The rank of a run the given share of the way down the scores.
void BM_rank(benchmark::State& state) {
  auto run = run_at(state.range(0) / 100.0);
  auto& scores = filled_store();
  for (auto _ : state) benchmark::DoNotOptimize(scores.rank(run));
  state.SetLabel("place " + std::to_string(scores.rank(run)));
}
BENCHMARK(BM_rank)->Arg(0)->Arg(1)->Arg(50)->Arg(100);

// One run added and committed to disk, as a submit does.
void BM_add_run(benchmark::State& state) {
  auto& scores = filled_store();
  static int added = 0;
  for (auto _ : state) {
    std::string hash = "bench" + std::to_string(++added);
    scores.add_run(
        {1, store::Board::recorded, hash, std::string(20000, 'r'), 5000, 3, 40, 99.5, "caught", std::nullopt, "", hash, "[]"},
        added);
  }
}
BENCHMARK(BM_add_run)->UseRealTime();

}  // namespace
