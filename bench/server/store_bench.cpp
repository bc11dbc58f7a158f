// The store's board pages, places, counts and player pages over a large
// store, and the cost of one durable run. The store is filled straight
// through the engine, in one transaction, since a million commits of one run
// each would take hours.
//   STORE_URL   the store (default: an SQLite file in a fresh temporary folder)
//   STORE_RUNS  how many runs to fill it with (default 1000000)
// For PostgreSQL: url=$(bash tests/server/postgres.sh start /tmp/gq-bench-pg);
// STORE_URL=$url build/ci/bench/store_bench; bash tests/server/postgres.sh stop /tmp/gq-bench-pg
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/store/board_queries.h"
#include "server/store/store.h"

namespace {

constexpr std::int64_t first_day = 20454;  // 1 January 2026, a Thursday
constexpr std::int64_t days = 30;
constexpr std::int64_t day_ms = 86400000;
constexpr std::int64_t players = 20000;

std::int64_t environment_number(const char* name, std::int64_t otherwise) {
  const char* value = std::getenv(name);
  return value ? std::atoll(value) : otherwise;
}

// The runs, as SQL both engines run once SERIES (the numbers 1 to runs, as
// i) and a random score are put in: spread evenly over 30 days, one in four
// witnessed, one in three a daily game of the day it was played; scores in
// steps of 5 from 0 to 9,995, as the game awards them, so that every score is
// shared by hundreds of runs. Each player plays at most one witnessed daily
// game a day (those go round the players on their own).
std::string runs_sql(std::int64_t runs, const std::string& series, const std::string& random_score,
                     const std::string& hex_of_i) {
  std::string at = std::to_string(first_day * day_ms) + " + i * " + std::to_string(days * day_ms / (runs + 1));
  std::string day = "(" + at + ") / " + std::to_string(day_ms);
  return "INSERT INTO runs (player_id, board, hash, identity, score, level, food_eaten, game_seconds, ended,"
         " submitted, ranked, daily, note, marks, day, week) SELECT CASE WHEN i % 12 = 0 THEN 1 + (i / 12) % " +
         std::to_string(players) + " ELSE 1 + i % " + std::to_string(players) +
         " END, CASE WHEN i % 4 = 0 THEN 'witnessed' ELSE 'recorded' END, " + hex_of_i + ", " + hex_of_i + ", " +
         random_score + ", 1 + i % 9, i % 300, 60.5, 'caught', " + at + ", true, CASE WHEN i % 3 = 0 THEN " + day +
         " END, '', '[]', " + day + ", (" + day + " + 3) / 7 FROM " + series + ";";
}

std::string players_sql(const std::string& series) {
  return "INSERT INTO players (name, name_key, token_hash, created) SELECT 'player' || i, 'player' || i,"
         " 'token' || i, 0 FROM " +
         series + ";";
}

std::string derived_sql() {
  std::string sql;
  for (const char* statement : store::board_queries::fill_from_runs()) sql += std::string(statement) + ";";
  return sql;
}

void fill_sqlite(const std::string& path, std::int64_t runs) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  auto series = [](std::int64_t n) {
    return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
           ") SELECT i FROM n)";
  };
  std::string sql = "BEGIN;" + players_sql(series(players)) +
                    runs_sql(runs, series(runs), "abs(random()) % 2000 * 5", "printf('%016x', i)") + derived_sql() +
                    "COMMIT; ANALYZE;";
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
  auto series = [](std::int64_t n) { return "generate_series(1::bigint, " + std::to_string(n) + ") i"; };
  std::string sql = players_sql(series(players)) +
                    runs_sql(runs, series(runs), "(random() * 1999)::bigint * 5", "lpad(to_hex(i), 16, '0')") +
                    derived_sql();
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

// The periods of the board pages: all time, this week (Monday on), today,
// and the last day's daily game.
constexpr std::int64_t last_day = first_day + days - 1;
constexpr std::int64_t this_monday = last_day - (last_day + 3) % 7;
const char* const period_names[] = {"all time", "this week", "today", "daily"};

store::Query query_of(std::int64_t period, bool best) {
  store::Query query{.board = store::Board::recorded, .best_per_player = best};
  if (period == 1) query.since = this_monday * day_ms;
  if (period == 2) query.since = last_day * day_ms;
  if (period == 3) query.daily = last_day;
  return query;
}

std::string label(std::int64_t period, bool best) {
  return std::string(period_names[period]) + (best ? ", best per player" : ", every run");
}

// A page of the board: args period, best per player, deep (the middle page).
void BM_board_page(benchmark::State& state) {
  auto& scores = filled_store();
  auto query = query_of(state.range(0), state.range(1));
  if (state.range(2)) query.offset = scores.count(query) / 2 / store::page_size * store::page_size;
  for (auto _ : state) benchmark::DoNotOptimize(scores.board(query));
  state.SetLabel(label(state.range(0), state.range(1)) + ", offset " + std::to_string(query.offset));
}
BENCHMARK(BM_board_page)->ArgsProduct({{0, 1, 2, 3}, {1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_count(benchmark::State& state) {
  auto& scores = filled_store();
  auto query = query_of(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(scores.count(query));
  state.SetLabel(label(state.range(0), state.range(1)) + ": " + std::to_string(scores.count(query)));
}
BENCHMARK(BM_count)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMillisecond);

// "Find my rank" of a player about half way down.
void BM_place_of(benchmark::State& state) {
  auto& scores = filled_store();
  auto query = query_of(state.range(0), state.range(1));
  auto half = query;
  half.offset = scores.count(query) / 2;
  half.limit = 1;
  auto middle = scores.board(half);
  std::int64_t player = middle.empty() ? 1 : scores.player_by_name(middle.front().name)->id;
  for (auto _ : state) benchmark::DoNotOptimize(scores.place_of(query, player));
  state.SetLabel(label(state.range(0), state.range(1)) + ": place " +
                 std::to_string(scores.place_of(query, player).value_or(-1)));
}
BENCHMARK(BM_place_of)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMillisecond);

// The player's page: found by name (the bulk fill keys no name, so by its exact name), their bests, a page of
// their runs, their daily results.
void BM_player_page(benchmark::State& state) {
  auto& scores = filled_store();
  for (auto _ : state) {
    auto player = scores.player_by_name("player12345");
    benchmark::DoNotOptimize(scores.bests_of(player->id));
    benchmark::DoNotOptimize(scores.runs_of(player->id, 0, store::page_size));
    benchmark::DoNotOptimize(scores.dailies_of(player->id, store::Board::witnessed, 0, store::page_size));
  }
  auto player = scores.player_by_name("player12345");
  state.SetLabel(player->name + ": " + std::to_string(scores.runs_of(player->id, 0, store::max_limit).size()) +
                 " runs, " +
                 std::to_string(scores.dailies_of(player->id, store::Board::witnessed, 0, store::max_limit).size()) +
                 " daily results");
}
BENCHMARK(BM_player_page)->Unit(benchmark::kMillisecond);

// The rank of a run the given share of the way down the scores.
void BM_rank(benchmark::State& state) {
  auto& scores = filled_store();
  auto best = scores.board({.board = store::Board::recorded, .limit = 1}).front();
  best.score = static_cast<std::int64_t>(best.score * (1 - state.range(0) / 100.0));
  for (auto _ : state) benchmark::DoNotOptimize(scores.rank(best));
  state.SetLabel("place " + std::to_string(scores.rank(best)));
}
BENCHMARK(BM_rank)->Arg(0)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// One run added and committed to disk, as a submit does.
void BM_add_run(benchmark::State& state) {
  auto& scores = filled_store();
  static int added = 0;
  for (auto _ : state) {
    std::string hash = "bench" + std::to_string(++added);
    scores.add_run({1, store::Board::recorded, hash, std::string(20000, 'r'), 5000, 3, 40, 99.5, "caught", std::nullopt,
                    "", hash, "[]"},
                   added);
  }
}
BENCHMARK(BM_add_run)->UseRealTime()->Unit(benchmark::kMillisecond);

// The server's live batches, a second apart: 10,000 witnessed games sending
// a line each (about 60 bytes), all in one commit. Real time is what the
// store spends; CPU time the server's own part of it.
void BM_live_lines(benchmark::State& state) {
  auto& scores = filled_store();
  constexpr int games = 10000;
  static bool begun = false;
  if (!begun) {
    for (int g = 0; g < games; ++g) {
      scores.begin_live({"live" + std::to_string(g), 1 + g % players, std::nullopt, std::nullopt, 0, 0, -1, {}});
    }
    begun = true;
  }
  static std::int64_t line = 0;
  std::vector<std::pair<std::string, store::LiveLines>> batch(games);
  for (auto _ : state) {
    ++line;
    for (int g = 0; g < games; ++g) {
      batch[g] = {"live" + std::to_string(g),
                  {line, "f 1234 5678 l r u d b, m 12 3 4 5 6 7 8 9, s 120 " + std::to_string(line) + "\n", line * 1000,
                   false}};
    }
    scores.add_live_lines(batch);
  }
  state.SetLabel(std::to_string(games) + " games a batch");
}
BENCHMARK(BM_live_lines)->UseRealTime()->Unit(benchmark::kMillisecond);

// One of those games read back whole, as a server taking it up again does.
void BM_live_game(benchmark::State& state) {
  auto& scores = filled_store();
  std::size_t chunks = 0;
  for (auto _ : state) chunks = scores.live("live5")->chunks.size();
  state.SetLabel(std::to_string(chunks) + " chunks");
}
BENCHMARK(BM_live_game)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
