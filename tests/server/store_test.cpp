// The scoreboard's store, every case against both engines for real: SQLite in
// a temporary file, and PostgreSQL in a cluster the test starts itself.
#include "server/store/store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "server/store/schema_version.h"
#include "tests/server/postgres_cluster.h"

namespace {

using store::Added;
using store::Board;
using store::NewRun;
using store::Query;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The database behind one case, reached without the store: for what only the
// schema shows (its versions), and for fixtures from an older server.
class Database {
 public:
  virtual ~Database() = default;
  virtual std::string url() const = 0;
  virtual void exec(const std::string& sql) = 0;
  virtual std::vector<std::string> column(const std::string& sql) = 0;
};

class SqliteDatabase : public Database {
 public:
  SqliteDatabase() {
    char pattern[] = "/tmp/gq-store.XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/scores.db";
  }
  ~SqliteDatabase() override { std::filesystem::remove_all(dir_); }
  std::string url() const override { return "sqlite:" + path_; }
  void exec(const std::string& sql) override {
    with_db([&](sqlite3* db) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); });
  }
  std::vector<std::string> column(const std::string& sql) override {
    std::vector<std::string> values;
    with_db([&](sqlite3* db) {
      auto add = [](void* out, int, char** row, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(row[0] ? row[0] : "NULL");
        return 0;
      };
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), add, &values, nullptr), SQLITE_OK);
    });
    return values;
  }

 private:
  void with_db(const std::function<void(sqlite3*)>& use) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    use(db);
    sqlite3_close(db);
  }
  std::string dir_, path_;
};

class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(std::string url) : url_(std::move(url)) {}
  std::string url() const override { return url_; }
  void exec(const std::string& sql) override { PQclear(run(sql, PGRES_COMMAND_OK)); }
  std::vector<std::string> column(const std::string& sql) override {
    std::vector<std::string> values;
    PGresult* result = run(sql, PGRES_TUPLES_OK);
    for (int row = 0; row < PQntuples(result); ++row) {
      values.push_back(PQgetisnull(result, row, 0) ? "NULL" : PQgetvalue(result, row, 0));
    }
    PQclear(result);
    return values;
  }

 private:
  PGresult* run(const std::string& sql, ExecStatusType expected) {
    PGconn* connection = PQconnectdb(url_.c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), expected) << PQerrorMessage(connection);
    PQfinish(connection);
    return result;
  }
  std::string url_;
};

// A fresh database in the program's cluster, started by the first case that
// asks. Fails, or skips outside CI, when PostgreSQL is not installed.
void make_postgres_database(std::unique_ptr<Database>& database) {
  static int databases = 0;
  try {
    database = std::make_unique<PostgresDatabase>(
        test_support::PostgresCluster::shared().create_database("case" + std::to_string(++databases)));
  } catch (const test_support::PostgresCluster::Missing& missing) {
    if (test_support::PostgresCluster::required()) FAIL() << missing.what();
    GTEST_SKIP() << missing.what();
  }
}

class StoreTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      database_ = std::make_unique<SqliteDatabase>();
    } else {
      make_postgres_database(database_);
    }
  }

  std::unique_ptr<store::Store> open() { return store::open(database_->url()); }

  std::unique_ptr<Database> database_;
};

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

NewRun a_run(std::int64_t player, const std::string& hash, std::int64_t score, Board board = Board::recorded,
             std::optional<std::int64_t> daily = std::nullopt) {
  return NewRun{player, board, hash, "recording of " + hash,      score, 3, 42, 123.25, "caught",
                daily,  "",    "",   R"([{"level":1,"ms":5000}])"};
}

// The versions a store migrated to this server's holds: "1" to schema_version.
std::vector<std::string> every_version() {
  std::vector<std::string> versions;
  for (int v = 1; v <= store::schema_version; ++v) versions.push_back(std::to_string(v));
  return versions;
}

std::vector<std::int64_t> ids(const std::vector<store::Run>& runs) {
  std::vector<std::int64_t> out;
  for (const auto& run : runs) out.push_back(run.id);
  return out;
}

TEST_P(StoreTest, NamesThatLookAlikeAreTaken) {
  auto scores = open();
  ASSERT_TRUE(scores->add_player("Pelto", "t0"));
  ASSERT_TRUE(scores->add_player("Émile", "t1"));
  struct Case {
    std::string name;
    bool taken;
  };
  // Both engines compare names::key, made in C++.
  for (const auto& [name, taken] : std::vector<Case>{{"pelto", true},
                                                     {"PELTO", true},
                                                     {"pElTo", true},
                                                     {"Pelt0", true},
                                                     {"Рelto", true},   // a Cyrillic Er
                                                     {"Ｐelto", true},  // a fullwidth P
                                                     {"émile", true},
                                                     {"ÉMILE", true},
                                                     {"Emile", false},
                                                     {"Pelto the Great", false},
                                                     {"Peltos", false}}) {
    static int token = 10;
    EXPECT_EQ(scores->add_player(name, "t" + std::to_string(++token)).has_value(), !taken) << name;
  }
}

// Players of an older store whose names the new key makes one: both stay,
// the later keeping its old key, and a new lookalike is still refused.
TEST_P(StoreTest, LookalikesAlreadyInAnOldStoreAreBothKept) {
  database_->exec(read_file(std::string(GULPQUEST_STORE_FIXTURES) + "/store_v1." + GetParam() + ".sql"));
  database_->exec(
      "INSERT INTO players (name, name_key, token_hash, created) VALUES"
      " ('Рelto', 'Рelto', 'token-cyrillic', 1), ('ADA ', 'ada ', 'token-spaced', 2),"
      " ('pelt0', 'pelt0', 'token-zero', 3)");
  auto scores = open();
  for (const std::string token : {"token-pelto", "token-ada", "token-cyrillic", "token-spaced", "token-zero"}) {
    EXPECT_TRUE(scores->player_by_token(token)) << token;
  }
  EXPECT_EQ(database_->column("SELECT name_key FROM players ORDER BY id"),
            (std::vector<std::string>{"pelto", "ada", "Рelto", "ada ", "pelt0"}));
  for (const std::string name : {"PELTO", "Рelto", "pelt0", "ada"}) {
    EXPECT_FALSE(scores->add_player(name, "new " + name)) << name;
  }
}

TEST(StoreBoard, TextComesBackAsItsBoardAndNoOtherTextDoes) {
  for (Board board : {Board::recorded, Board::witnessed})
    EXPECT_EQ(store::board_from_text(store::to_text(board)), board);
  EXPECT_EQ(store::to_text(Board::recorded), "recorded");
  EXPECT_EQ(store::to_text(Board::witnessed), "witnessed");
  for (std::string_view other : {"", "Recorded", "witnessed ", "daily", "no such board"}) {
    EXPECT_EQ(store::board_from_text(other), std::nullopt) << other;
  }
}

TEST_P(StoreTest, TokenFindsItsPlayerAndNoOther) {
  auto scores = open();
  auto pelto = scores->add_player("Pelto", "hash-of-pelto");
  auto ada = scores->add_player("Ada", "hash-of-ada");
  ASSERT_TRUE(pelto && ada);
  auto found = scores->player_by_token("hash-of-ada");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, *ada);
  EXPECT_EQ(found->name, "Ada");
  for (const std::string wrong : {"", "hash-of-", "HASH-OF-ADA", "hash-of-ada ", "' OR '1'='1"}) {
    EXPECT_FALSE(scores->player_by_token(wrong)) << wrong;
  }
}

TEST_P(StoreTest, NameMadeOfSqlStaysText) {
  auto scores = open();
  const std::vector<std::string> names = {
      "Robert'); DROP TABLE players;--", "x' OR '1'='1", "\"; DELETE FROM runs; --", "$1", "?", "%_\\"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto id = scores->add_player(names[i], "token" + std::to_string(i));
    ASSERT_TRUE(id) << names[i];
    ASSERT_TRUE(scores->add_run(a_run(*id, "h" + std::to_string(i), 10), 1000).outcome == Added::added);
  }
  std::set<std::string> shown;
  for (const auto& run : scores->board({.board = Board::recorded})) shown.insert(run.name);
  EXPECT_EQ(shown, std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(scores->player_by_token("token0")->name, names[0]);
}

TEST_P(StoreTest, SameHashAgainGivesTheFirstRun) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  auto ada = *scores->add_player("Ada", "t2");
  auto first = scores->add_run(a_run(pelto, "cafe", 500), 1000);
  ASSERT_EQ(first.outcome, Added::added);
  auto again = scores->add_run(a_run(ada, "cafe", 900, Board::witnessed), 2000);
  EXPECT_EQ(again.outcome, Added::duplicate);
  EXPECT_EQ(again.id, first.id);
  auto kept = scores->run(first.id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Pelto");
  EXPECT_EQ(kept->score, 500);
  EXPECT_EQ(kept->submitted, 1000);
  EXPECT_EQ(scores->board({.board = Board::recorded}).size(), 1u);
  EXPECT_TRUE(scores->board({.board = Board::witnessed}).empty());
}

// A run is known by its identity too: the same game with other bytes.
TEST_P(StoreTest, SameIdentityAgainGivesTheFirstRunAndItsMarks) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  auto ada = *scores->add_player("Ada", "t2");
  auto run = a_run(pelto, "bytes-one", 500);
  run.identity = "5eed";
  run.marks = R"([{"level":1,"ms":4100},{"level":2,"ms":9050}])";
  auto first = scores->add_run(run, 1000);
  ASSERT_EQ(first.outcome, Added::added);
  struct Case {
    std::string hash, identity;
    Added outcome;
  };
  for (const auto& [hash, identity, outcome] : std::vector<Case>{
           {"bytes-two", "5eed", Added::duplicate},     // edited bytes, the same game
           {"bytes-one", "beef", Added::duplicate},     // the same bytes
           {"bytes-three", "bytes-one", Added::added},  // an identity is no hash
           {"bytes-four", "", Added::added},            // none given: its hash stands for it
           {"bytes-five", "bytes-four", Added::duplicate},
       }) {
    auto again = a_run(ada, hash, 900, Board::witnessed);
    again.identity = identity;
    auto result = scores->add_run(again, 2000);
    EXPECT_EQ(result.outcome, outcome) << hash << " " << identity;
    if (outcome == Added::duplicate && hash != "bytes-five") {
      EXPECT_EQ(result.id, first.id) << hash;
    }
  }
  auto kept = scores->run(first.id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Pelto");
  EXPECT_EQ(kept->marks, run.marks);
  EXPECT_EQ(*scores->recording(first.id), "recording of bytes-one");
}

// Two servers on one database, each with several threads, sent the same
// recordings at the same moment, many of them of equal scores.
TEST_P(StoreTest, TwoServersAddingTheSameRunsAtOnceRankEachOnce) {
  auto one = open();
  auto two = open();
  auto player = *one->add_player("Pelto", "t");
  constexpr int runs = 30, threads_per_server = 4;
  std::vector<std::vector<store::AddResult>> results(2 * threads_per_server);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2 * threads_per_server; ++t) {
    threads.emplace_back([&, t] {
      auto& server = t % 2 ? *two : *one;
      ++ready;
      while (ready < 2 * threads_per_server) std::this_thread::yield();
      for (int i = 0; i < runs; ++i)
        results[t].push_back(server.add_run(a_run(player, "h" + std::to_string(i), i % 4), 5));
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < runs; ++i) {
    int added = 0;
    std::set<std::int64_t> ids_seen;
    for (const auto& result : results) {
      added += result[i].outcome == Added::added;
      ids_seen.insert(result[i].id);
    }
    EXPECT_EQ(added, 1) << "run " << i;
    EXPECT_EQ(ids_seen.size(), 1u) << "run " << i;
  }
  auto board = one->board({.board = Board::recorded, .best_per_player = false, .min_score = 0});
  ASSERT_EQ(board.size(), std::size_t{runs});
  EXPECT_EQ(ids(two->board({.board = Board::recorded, .best_per_player = false, .min_score = 0})), ids(board));
  for (std::size_t i = 0; i < board.size(); ++i) {
    EXPECT_EQ(one->rank(board[i]), std::int64_t(i + 1));
    EXPECT_EQ(two->rank(board[i]), std::int64_t(i + 1));
  }
}

TEST_P(StoreTest, BoardIsBestFirstThenEarlierSubmittedThenFirstAdded) {
  auto scores = open();
  auto player = *scores->add_player("Pelto", "t");
  struct Entry {
    std::string hash;
    Board board;
    std::int64_t score, submitted;
  };
  const std::vector<Entry> entries = {
      {"a", Board::recorded, 300, 5000},   {"b", Board::recorded, 900, 9000}, {"c", Board::recorded, 300, 4000},
      {"d", Board::witnessed, 5000, 1000}, {"e", Board::recorded, 300, 4000}, {"f", Board::recorded, 0, 1000},
      {"g", Board::recorded, 900, 9500},
  };
  std::map<std::string, std::int64_t> id;
  for (const auto& e : entries) id[e.hash] = scores->add_run(a_run(player, e.hash, e.score, e.board), e.submitted).id;

  struct Case {
    Query query;
    std::vector<std::string> expected;
  };
  for (const auto& [query, expected] : std::vector<Case>{
           {{.board = Board::recorded, .best_per_player = false, .min_score = 0}, {"b", "g", "c", "e", "a", "f"}},
           {{.board = Board::recorded, .limit = 3, .best_per_player = false, .min_score = 0}, {"b", "g", "c"}},
           {{.board = Board::recorded, .since = 5000, .best_per_player = false, .min_score = 0}, {"b", "g", "a"}},
           {{.board = Board::recorded, .since = 9001, .best_per_player = false, .min_score = 0}, {"g"}},
           {{.board = Board::recorded, .limit = 0, .best_per_player = false, .min_score = 0}, {"b"}},  // at least one
           {{.board = Board::witnessed, .best_per_player = false, .min_score = 0}, {"d"}},
           {{.board = Board::witnessed, .since = 1001, .best_per_player = false, .min_score = 0}, {}},
       }) {
    std::vector<std::int64_t> want;
    for (const auto& hash : expected) want.push_back(id[hash]);
    EXPECT_EQ(ids(scores->board(query)), want)
        << store::to_text(query.board) << " since " << query.since << " limit " << query.limit;
  }
  auto best = scores->board({.board = Board::recorded, .limit = 1, .best_per_player = false, .min_score = 0}).at(0);
  EXPECT_EQ(best.name, "Pelto");
  EXPECT_EQ(best.board, Board::recorded);
  EXPECT_EQ(best.score, 900);
  EXPECT_EQ(best.level, 3);
  EXPECT_EQ(best.food_eaten, 42);
  EXPECT_EQ(best.game_seconds, 123.25);
  EXPECT_EQ(best.ended, "caught");
  EXPECT_EQ(best.submitted, 9000);
  EXPECT_EQ(best.daily, std::nullopt);
  EXPECT_TRUE(best.ranked);
  EXPECT_EQ(best.note, "");
}

TEST_P(StoreTest, RankIsThePlaceOnItsBoardAllTime) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  auto ada = *scores->add_player("Ada", "t2");
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    // Few distinct scores and times, so that ties are the rule.
    auto run =
        a_run(i % 2 ? pelto : ada, "r" + std::to_string(i), random() % 5 * 100,
              i % 3 ? Board::recorded : Board::witnessed, i % 4 ? std::optional<std::int64_t>(20000) : std::nullopt);
    scores->add_run(run, 1000 + random() % 4);
  }
  for (const Board board : {Board::recorded, Board::witnessed}) {
    auto ranked = scores->board({.board = board, .limit = store::max_limit, .best_per_player = false, .min_score = 0});
    ASSERT_FALSE(ranked.empty());
    for (std::size_t i = 0; i < ranked.size(); ++i)
      EXPECT_EQ(scores->rank(ranked[i]), std::int64_t(i + 1)) << store::to_text(board);
    // An unranked try stands where its score would put it, and moves no one.
    for (const auto& later :
         scores->unranked({.board = board, .limit = store::max_limit, .best_per_player = false, .min_score = 0})) {
      auto place = scores->rank(later);
      EXPECT_GE(place, 1);
      EXPECT_LE(place, std::int64_t(ranked.size() + 1));
    }
  }
}

// The board's pages against a plain model of them: every period (those the
// store reads from its kept counts and bests, and those it reads from the
// runs), each player's best or every run, pages, counts and places.
class BoardPagesTest : public StoreTest {
 protected:
  static constexpr std::int64_t day_ms = 86400000;
  static constexpr std::int64_t first_day = 20454;  // a Thursday
  static constexpr std::int64_t last_day = first_day + 9;
  static constexpr std::int64_t monday = first_day + 4;

  struct Kept {
    store::Run run;
    std::int64_t player;
  };

  // 800 runs of 5 players over 10 days, three in four recorded, scores in steps of 5 (ties the rule),
  // a third of them daily games of 3 days.
  void fill(store::Store& scores) {
    for (int p = 0; p < 5; ++p)
      players_.push_back(*scores.add_player("player" + std::to_string(p), "t" + std::to_string(p)));
    std::vector<std::thread> adders;
    std::mutex mutex;
    for (int t = 0; t < 4; ++t) {
      adders.emplace_back([&, t] {
        std::mt19937 random(t);
        for (int i = 0; i < 200; ++i) {
          std::int64_t player = players_[random() % players_.size()];
          std::int64_t day = first_day + random() % 10;
          auto daily = random() % 3 == 0 ? std::optional<std::int64_t>(first_day + 7 + random() % 3) : std::nullopt;
          auto run = a_run(player, "p" + std::to_string(t) + "-" + std::to_string(i), random() % 11 * 5,
                           random() % 4 ? Board::recorded : Board::witnessed, daily);
          auto id = scores.add_run(run, day * day_ms + random() % 4 * 3600000).id;
          std::lock_guard lock(mutex);
          ids_.emplace_back(id, player);
        }
      });
    }
    for (auto& adder : adders) adder.join();
    for (auto [id, player] : ids_) kept_.push_back({*scores.run(id), player});
  }

  // What the query shows, in order, as the model has it.
  std::vector<const Kept*> expected(const Query& query) const {
    std::vector<const Kept*> rows;
    for (const auto& kept : kept_) {
      const auto& run = kept.run;
      if (run.board != query.board || !run.ranked || run.submitted < query.since || run.score < query.min_score)
        continue;
      if (query.daily && run.daily != query.daily) continue;
      rows.push_back(&kept);
    }
    std::sort(rows.begin(), rows.end(), [](const Kept* a, const Kept* b) {
      return std::tuple(-a->run.score, a->run.submitted, a->run.id) <
             std::tuple(-b->run.score, b->run.submitted, b->run.id);
    });
    if (query.best_per_player) {
      std::set<std::int64_t> seen;
      std::erase_if(rows, [&](const Kept* kept) { return !seen.insert(kept->player).second; });
    }
    return rows;
  }

  std::vector<std::int64_t> players_;
  std::vector<std::pair<std::int64_t, std::int64_t>> ids_;
  std::vector<Kept> kept_;
};

INSTANTIATE_TEST_SUITE_P(Engines, BoardPagesTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(BoardPagesTest, EveryPeriodPageCountAndPlaceAgreeWithTheModel) {
  auto scores = open();
  fill(*scores);
  struct Period {
    std::int64_t since;
    std::optional<std::int64_t> daily;
  };
  const std::vector<Period> periods = {
      {0, std::nullopt},
      {last_day * day_ms, std::nullopt},      // today: its day's bucket
      {monday * day_ms, std::nullopt},        // this week: its week's bucket
      {(monday - 1) * day_ms, std::nullopt},  // a day with runs after it: read from the runs
      {monday * day_ms + 1, std::nullopt},    // no day's start
      {0, first_day + 7},                     // a daily game's day
      {0, first_day + 9},
      {0, first_day + 3},                         // a day no daily game was played
      {(first_day + 8) * day_ms, first_day + 8},  // a day since a time
  };
  int checked = 0;
  for (Board board : {Board::recorded, Board::witnessed}) {
    for (const auto& period : periods) {
      for (bool best : {true, false}) {
        for (std::int64_t min_score : {0, 1, 30}) {
          for (auto [offset, limit] : std::vector<std::pair<std::int64_t, int>>{{0, 50}, {3, 4}, {2, 100}, {520, 7}}) {
            Query query{.board = board,
                        .since = period.since,
                        .daily = period.daily,
                        .limit = limit,
                        .best_per_player = best,
                        .offset = offset,
                        .min_score = min_score};
            auto rows = expected(query);
            std::vector<std::int64_t> want;
            for (std::size_t i = offset; i < rows.size() && i < std::size_t(offset + limit); ++i)
              want.push_back(rows[i]->run.id);
            std::string what = std::string(store::to_text(board)) + " since " + std::to_string(period.since) +
                               " daily " + std::to_string(period.daily.value_or(-1)) + (best ? " best" : " all") +
                               " min " + std::to_string(min_score) + " offset " + std::to_string(offset);
            ASSERT_EQ(ids(scores->board(query)), want) << what;
            EXPECT_EQ(scores->count(query), std::int64_t(rows.size())) << what;
            checked += !want.empty();
            // A deep page, found from the counts per score, is no empty one.
            if (offset > 500 && board == Board::recorded && !period.daily && period.since == 0 && !best &&
                min_score == 0) {
              EXPECT_FALSE(want.empty());
            }
            if (offset != 0) continue;
            for (auto player : players_) {
              std::optional<std::int64_t> place;
              for (std::size_t i = 0; i < rows.size() && !place; ++i) {
                if (rows[i]->player == player) place = i;
              }
              EXPECT_EQ(scores->place_of(query, player), place) << what << " player " << player;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 200);  // the cases held rows, not only empty pages
}

TEST_P(BoardPagesTest, APlayersPageHoldsTheirBestsRunsAndDailies) {
  auto scores = open();
  fill(*scores);
  for (auto player : players_) {
    auto bests = scores->bests_of(player);
    auto first_of = [&](const Query& query) -> std::optional<std::int64_t> {
      for (const Kept* kept : expected(query)) {
        if (kept->player == player) return kept->run.id;
      }
      return std::nullopt;
    };
    auto id_of = [](const std::optional<store::Run>& run) { return run ? std::optional(run->id) : std::nullopt; };
    EXPECT_EQ(id_of(bests.recorded), first_of({.board = Board::recorded}));
    EXPECT_EQ(id_of(bests.witnessed), first_of({.board = Board::witnessed}));
    // The best daily game of any day: the best of their daily results.
    std::vector<const Kept*> dailies;
    for (const auto& kept : kept_) {
      if (kept.player == player && kept.run.board == Board::witnessed && kept.run.ranked && kept.run.daily &&
          kept.run.score >= 1) {
        dailies.push_back(&kept);
      }
    }
    auto newest_first = [](const Kept* a, const Kept* b) { return *a->run.daily > *b->run.daily; };
    std::sort(dailies.begin(), dailies.end(), newest_first);
    auto results = scores->dailies_of(player, Board::witnessed, 0, store::max_limit);
    ASSERT_EQ(results.size(), dailies.size());
    std::optional<std::int64_t> best_daily;
    std::int64_t best_score = -1;
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].day, *dailies[i]->run.daily);
      EXPECT_EQ(results[i].run.id, dailies[i]->run.id);
      auto day = expected({.board = Board::witnessed, .daily = results[i].day});
      std::int64_t rank = 0;
      while (day[rank]->player != player) ++rank;
      EXPECT_EQ(results[i].rank, rank + 1) << "day " << results[i].day;
      if (results[i].run.score > best_score) best_score = results[i].run.score, best_daily = results[i].run.id;
    }
    if (bests.daily) {
      EXPECT_EQ(bests.daily->score, best_score);
    }
    EXPECT_EQ(bests.daily.has_value(), best_daily.has_value());
    auto later = scores->dailies_of(player, Board::witnessed, 1, 1);
    if (results.size() > 1) {
      EXPECT_EQ(ids({later.at(0).run}), ids({results[1].run}));
    }

    // Their runs, newest first, paged; a game that scored nothing is not shown.
    std::vector<const Kept*> runs;
    for (const auto& kept : kept_) {
      if (kept.player == player && kept.run.score >= 1) runs.push_back(&kept);
    }
    std::sort(runs.begin(), runs.end(), [](const Kept* a, const Kept* b) {
      return std::tuple(a->run.submitted, a->run.id) > std::tuple(b->run.submitted, b->run.id);
    });
    for (auto [offset, limit] : std::vector<std::pair<std::int64_t, int>>{{0, 50}, {50, 50}, {7, 3}, {1000, 50}}) {
      std::vector<std::int64_t> want;
      for (std::size_t i = offset; i < runs.size() && i < std::size_t(offset + limit); ++i)
        want.push_back(runs[i]->run.id);
      EXPECT_EQ(ids(scores->runs_of(player, offset, limit)), want) << "offset " << offset;
    }
  }
}

TEST_P(StoreTest, APlayerIsFoundByTheirNameOrOneLikeIt) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  auto ada = *scores->add_player("Ada", "t2");
  struct Case {
    std::string name;
    std::optional<std::int64_t> found;
  };
  for (const auto& [name, found] : std::vector<Case>{{"Pelto", pelto},
                                                     {"PELTO", pelto},
                                                     {"  pelt0 ", pelto},
                                                     {"\u0420elto", pelto},
                                                     {"Ada", ada},
                                                     {"Adam", std::nullopt},
                                                     {"", std::nullopt},
                                                     {"A\u200bda", std::nullopt},
                                                     {"' OR '1'='1", std::nullopt}}) {
    auto player = scores->player_by_name(name);
    EXPECT_EQ(player ? std::optional(player->id) : std::nullopt, found) << name;
  }
  EXPECT_EQ(scores->player_by_name("ADA")->name, "Ada");
}

TEST_P(StoreTest, OnlyAPlayersFirstWitnessedDailyRunOfADayIsRanked) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  auto ada = *scores->add_player("Ada", "t2");
  struct Case {
    std::int64_t player;
    Board board;
    std::optional<std::int64_t> daily;
    bool ranked;
  };
  const std::vector<Case> cases = {
      {pelto, Board::witnessed, 20000, true},   // the first of the day
      {pelto, Board::witnessed, 20000, false},  // a later try that day
      {pelto, Board::witnessed, 20000, false},
      {ada, Board::witnessed, 20000, true},    // another player, the same day
      {pelto, Board::witnessed, 20001, true},  // the next day
      {pelto, Board::recorded, 20000, true},   // the recorded board ranks every try
      {pelto, Board::recorded, 20000, true},
      {pelto, Board::witnessed, std::nullopt, true},  // not a daily game
      {pelto, Board::witnessed, std::nullopt, true},
  };
  std::vector<std::int64_t> added;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto run = a_run(cases[i].player, "d" + std::to_string(i), 100 + i, cases[i].board, cases[i].daily);
    auto result = scores->add_run(run, 1000 + i);
    ASSERT_EQ(result.outcome, Added::added);
    auto stored = scores->run(result.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ranked, cases[i].ranked) << "case " << i;
    EXPECT_EQ(stored->daily, cases[i].daily) << "case " << i;
    added.push_back(result.id);
  }
  // The day's witnessed table, and its later tries listed apart.
  EXPECT_EQ(ids(scores->board({.board = Board::witnessed, .daily = 20000})), (std::vector{added[3], added[0]}));
  EXPECT_EQ(ids(scores->unranked({.board = Board::witnessed, .daily = 20000})), (std::vector{added[2], added[1]}));
  EXPECT_EQ(ids(scores->board({.board = Board::recorded, .daily = 20000, .best_per_player = false})),
            (std::vector{added[6], added[5]}));
  EXPECT_TRUE(scores->board({.board = Board::witnessed, .daily = 19999}).empty());
}

TEST_P(StoreTest, FirstDailyTriesAddedAtOnceRankOnlyOne) {
  auto one = open();
  auto two = open();
  auto player = *one->add_player("Pelto", "t");
  constexpr int tries = 8;
  std::vector<std::int64_t> added(tries);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < tries; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < tries) std::this_thread::yield();
      auto& server = t % 2 ? *two : *one;
      added[t] = server.add_run(a_run(player, "try" + std::to_string(t), 100 + t, Board::witnessed, 20000), 5).id;
    });
  }
  for (auto& thread : threads) thread.join();
  int ranked = 0;
  for (auto id : added) ranked += one->run(id)->ranked;
  EXPECT_EQ(ranked, 1);
  EXPECT_EQ(one->board({.board = Board::witnessed, .daily = 20000}).size(), 1u);
  EXPECT_EQ(one->unranked({.board = Board::witnessed, .daily = 20000}).size(), std::size_t{tries - 1});
}

TEST_P(StoreTest, RecordingComesBackByteForByte) {
  auto scores = open();
  auto player = *scores->add_player("Pelto", "t");
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  std::string large(1 << 20, '\0');
  std::mt19937 random(1);
  for (char& c : large) c = static_cast<char>(random());
  const std::vector<std::string> recordings = {
      std::string("\0", 1),
      std::string("gulpquest\0recording\n\xff\xfe\x80", 23),
      every_byte,
      "\\x00'\"",
      large,
      std::string(1000, '\0'),
      std::string(),
  };
  for (std::size_t i = 0; i < recordings.size(); ++i) {
    auto run = a_run(player, "b" + std::to_string(i), 1);
    run.recording = recordings[i];
    auto id = scores->add_run(run, 1).id;
    auto back = scores->recording(id);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == recordings[i]) << "recording " << i << ": " << back->size() << " bytes back of "
                                        << recordings[i].size();
  }
  EXPECT_FALSE(scores->recording(123456));
  EXPECT_FALSE(scores->run(123456));
}

TEST_P(StoreTest, ReopeningKeepsEverythingAndMigratesOnce) {
  // Servers starting at once on the store: what the first of them could not open.
  auto start_servers_at_once = [&] {
    std::mutex mutex;
    std::string refused;
    std::vector<std::thread> starts;
    for (int i = 0; i < 4; ++i) {
      starts.emplace_back([&] {
        try {
          open();
        } catch (const std::runtime_error& error) {
          std::lock_guard lock(mutex);
          refused = error.what();
        }
      });
    }
    for (auto& start : starts) start.join();
    return refused;
  };
  EXPECT_EQ(start_servers_at_once(), "") << "on a new store";
  std::int64_t id;
  {
    auto scores = open();
    auto player = *scores->add_player("Pelto", "t");
    auto run = a_run(player, "kept", 777, Board::witnessed, 20100);
    run.note = "the stream broke for 4 s";
    run.recording = std::string("kept\0bytes", 10);
    id = scores->add_run(run, 4242).id;
  }
  EXPECT_EQ(start_servers_at_once(), "") << "on a store in use";
  auto scores = open();
  auto run = scores->run(id);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->name, "Pelto");
  EXPECT_EQ(run->score, 777);
  EXPECT_EQ(run->submitted, 4242);
  EXPECT_EQ(run->daily, 20100);
  EXPECT_EQ(run->note, "the stream broke for 4 s");
  EXPECT_EQ(*scores->recording(id), std::string("kept\0bytes", 10));
  EXPECT_EQ(scores->player_by_token("t")->name, "Pelto");
  EXPECT_FALSE(scores->add_player("PELTO", "u"));
  EXPECT_EQ(scores->add_run(a_run(scores->player_by_token("t")->id, "kept", 1), 1).id, id);
  EXPECT_EQ(database_->column("SELECT version FROM schema_version ORDER BY version"), every_version());
}

// A server killed at any moment, here in the middle of a burst of runs, has
// lost none that it acknowledged, and left no run without its recording.
TEST_P(StoreTest, EveryAcknowledgedRunOutlivesAKill) {
  constexpr std::size_t wanted = 40;
  int acknowledged[2];
  ASSERT_EQ(pipe(acknowledged), 0);
  pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    // The child only adds runs until it is killed: it never returns into the test program.
    close(acknowledged[0]);
    try {
      auto scores = store::open(database_->url());
      auto player = *scores->add_player("Pelto", "t");
      for (int i = 0;; ++i) {
        auto run = a_run(player, "k" + std::to_string(i), i);
        run.recording.append(std::string(i * 100, '\xff'));
        auto id = scores->add_run(run, i).id;
        if (write(acknowledged[1], &id, sizeof id) != sizeof id) _exit(1);
      }
    } catch (...) {
      _exit(1);
    }
  }
  close(acknowledged[1]);
  std::vector<std::int64_t> acknowledged_ids;
  std::int64_t id;
  while (acknowledged_ids.size() < wanted && read(acknowledged[0], &id, sizeof id) == sizeof id) {
    acknowledged_ids.push_back(id);
  }
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  close(acknowledged[0]);
  ASSERT_EQ(acknowledged_ids.size(), wanted) << "the server died before it was killed";

  auto scores = open();
  for (auto acknowledged_id : acknowledged_ids) EXPECT_TRUE(scores->run(acknowledged_id)) << acknowledged_id;
  auto board =
      scores->board({.board = Board::recorded, .limit = store::max_limit, .best_per_player = false, .min_score = 0});
  EXPECT_GE(board.size(), wanted);
  for (const auto& run : board) {
    auto recording = scores->recording(run.id);
    ASSERT_TRUE(recording) << run.id;
    EXPECT_EQ(recording->size(), ("recording of k" + std::to_string(run.score)).size() + run.score * 100);
  }
}

TEST_P(StoreTest, AStoreOfTheFirstVersionMigrates) {
  database_->exec(read_file(std::string(GULPQUEST_STORE_FIXTURES) + "/store_v1." + GetParam() + ".sql"));
  auto scores = open();
  EXPECT_EQ(database_->column("SELECT version FROM schema_version ORDER BY version"), every_version());
  auto board = scores->board({.board = Board::recorded, .best_per_player = false});
  ASSERT_EQ(board.size(), 3u);
  EXPECT_EQ(board[0].name, "Ada");
  EXPECT_EQ(board[0].score, 340);
  EXPECT_EQ(board[0].game_seconds, 200.25);
  EXPECT_EQ(board[0].ended, "quit");
  EXPECT_EQ(board[1].submitted, 1767225601000);
  EXPECT_EQ(board[2].submitted, 1767225603000);
  for (const auto& run : board) {
    EXPECT_TRUE(run.ranked);
    EXPECT_EQ(run.daily, std::nullopt);
    EXPECT_EQ(run.note, "");
  }
  for (std::size_t i = 0; i < board.size(); ++i) EXPECT_EQ(scores->rank(board[i]), std::int64_t(i + 1));
  EXPECT_EQ(*scores->recording(board[1].id), std::string("gulpquest\n\0\xff", 12));
  auto pelto = scores->player_by_token("token-pelto");
  ASSERT_TRUE(pelto);
  // The counts and bests made from the runs already there.
  EXPECT_EQ(ids(scores->board({.board = Board::recorded})), (std::vector{board[0].id, board[1].id}));
  EXPECT_EQ(scores->count({.board = Board::recorded}), 2);
  EXPECT_EQ(scores->count({.board = Board::recorded, .best_per_player = false}), 3);
  EXPECT_EQ(scores->place_of({.board = Board::recorded, .best_per_player = false}, pelto->id), 1);
  EXPECT_EQ(scores->bests_of(pelto->id).recorded->id, board[1].id);
  EXPECT_FALSE(scores->add_player("ada", "x"));
  // What the new version adds works on the old data.
  auto added = scores->add_run(a_run(pelto->id, "new", 50, Board::witnessed, 20200), 1767225604000);
  EXPECT_EQ(added.outcome, Added::added);
  EXPECT_EQ(scores->add_run(a_run(pelto->id, "aa02", 1), 1).id, board[0].id);
  auto same_game = a_run(pelto->id, "other bytes", 1);
  same_game.identity = "aa01";  // the runs from before are known by their hash
  EXPECT_EQ(scores->add_run(same_game, 1).id, board[1].id);
  EXPECT_EQ(board[1].marks, "");
  EXPECT_EQ(ids(scores->board({.board = Board::witnessed, .daily = 20200})), std::vector{added.id});
  auto later = scores->add_run(a_run(pelto->id, "tie", 120), 1767225602500).id;
  EXPECT_EQ(scores->rank(*scores->run(later)), 3);  // after the first 120, before the second
  EXPECT_EQ(scores->rank(board[2]), 4);
}

TEST_P(StoreTest, AStoreFromANewerServerIsLeftAlone) {
  open();
  const std::string newer = std::to_string(store::schema_version + 1);
  database_->exec("INSERT INTO schema_version (version, applied) VALUES (" + newer + ", 0)");
  try {
    open();
    FAIL() << "opened a store of schema version " << newer;
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
  }
  auto versions = every_version();
  versions.push_back(newer);
  EXPECT_EQ(database_->column("SELECT version FROM schema_version ORDER BY version"), versions);
}

// Witnessed games in play outlive their store: written in batches of many
// games, read back whole after the store is closed and opened again.
TEST_P(StoreTest, LiveGamesComeBackWholeAfterAReopen) {
  std::int64_t pelto, ada;
  constexpr char odd[] = "line\0with\xff\xfe bytes\n";
  const std::string odd_bytes(odd, sizeof odd - 1);
  {
    auto scores = open();
    pelto = *scores->add_player("Pelto", "t1");
    ada = *scores->add_player("Ada", "t2");
    scores->begin_live({"g-pelto", pelto, 4294967296 + 77, std::nullopt, 1000, 0, -1, {}});
    scores->begin_live({"g-ada", ada, std::nullopt, 20100, 2000, 0, -1, {}});
    EXPECT_THROW(scores->begin_live({"g-ada", pelto, std::nullopt, std::nullopt, 3000, 0, -1, {}}), std::runtime_error);
    scores->add_live_lines({{"g-pelto", {1, "command --seed=4294967373\n", 1100, false}},
                            {"g-ada", {1, "command --daily=20100\n", 2100, false}},
                            {"g-gone", {1, "a game that is not there\n", 2100, false}}});
    scores->add_live_lines({{"g-pelto", {3, odd_bytes, 3300, true}},
                            {"g-pelto", {2, "frame 2\n", 3200, true}},
                            {"g-ada", {1, "the same chunk again\n", 3300, false}},
                            {"g-\"quoted\\", {1, "an id to escape\n", 3300, false}}});
    scores->add_live_lines({});
    scores->note_live("g-ada", 4500, 5000);
  }
  auto scores = open();
  auto game = scores->live("g-pelto");
  ASSERT_TRUE(game);
  EXPECT_EQ(game->player_id, pelto);
  EXPECT_EQ(game->seed, 4294967296 + 77);
  EXPECT_EQ(game->daily, std::nullopt);
  EXPECT_EQ(game->began_ms, 1000);
  EXPECT_EQ(game->dropped_at_ms, -1);
  ASSERT_EQ(game->chunks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(game->chunks[i].from_line, std::int64_t(i + 1));
  EXPECT_EQ(game->chunks[0].lines, "command --seed=4294967373\n");
  EXPECT_EQ(game->chunks[1].arrived_ms, 3200);
  EXPECT_TRUE(game->chunks[1].catching_up);
  EXPECT_FALSE(game->chunks[0].catching_up);
  EXPECT_TRUE(game->chunks[2].lines == odd_bytes);
  auto dropped = scores->live("g-ada");
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->daily, 20100);
  EXPECT_EQ(dropped->longest_break_ms, 4500);
  EXPECT_EQ(dropped->dropped_at_ms, 5000);
  ASSERT_EQ(dropped->chunks.size(), 1u);
  EXPECT_EQ(dropped->chunks[0].lines, "command --daily=20100\n");
  EXPECT_FALSE(scores->live("g-gone"));

  EXPECT_EQ(scores->live_of_player(ada), "g-ada");
  EXPECT_EQ(scores->live_of_player(pelto), "g-pelto");
  scores->begin_live({"g-pelto-2", pelto, 4294967296, std::nullopt, 6000, 0, -1, {}});
  EXPECT_EQ(scores->live_of_player(pelto), "g-pelto-2");  // the newest
  auto in_play = scores->lives(10);
  ASSERT_EQ(in_play.size(), 2u);  // not the dropped one
  EXPECT_EQ(in_play[0].id, "g-pelto-2");
  EXPECT_EQ(in_play[1].id, "g-pelto");
  EXPECT_TRUE(in_play[1].chunks.empty());
  EXPECT_EQ(scores->lives(1).size(), 1u);

  scores->end_live("g-pelto-2");
  EXPECT_FALSE(scores->live("g-pelto-2"));
  EXPECT_EQ(scores->live_of_player(pelto), "g-pelto");
  scores->add_live_lines({{"g-pelto-2", {1, "too late\n", 7000, false}}});
  EXPECT_FALSE(scores->live("g-pelto-2"));
  scores->end_live("g-pelto");  // its lines go with it
  EXPECT_EQ(database_->column("SELECT DISTINCT game_id FROM live_lines"), std::vector<std::string>{"g-ada"});
}

TEST_P(StoreTest, AbandonedLiveGamesAreForgotten) {
  auto scores = open();
  auto pelto = *scores->add_player("Pelto", "t1");
  constexpr std::int64_t s = 1000;  // times in seconds
  struct Game {
    std::string id;
    std::int64_t began, dropped_at;
    std::optional<std::int64_t> last_line;
    bool forgotten;
  };
  const std::vector<Game> games = {
      {"dropped-long-ago", 100 * s, 500 * s, 400 * s, true},
      {"dropped-lately", 100 * s, 1500 * s, 1400 * s, false},
      {"silent-long-ago", 100 * s, -1, 900 * s, true},   // its server stopped without a word
      {"silent-a-moment", 100 * s, -1, 970 * s, false},  // a minute's grace past the time
      {"playing", 100 * s, -1, 1900 * s, false},
      {"new-without-lines", 1500 * s, -1, std::nullopt, false},
      {"old-without-lines", 200 * s, -1, std::nullopt, true},
  };
  for (const auto& game : games) {
    scores->begin_live({game.id, pelto, std::nullopt, std::nullopt, game.began, 0, -1, {}});
    if (game.last_line) scores->add_live_lines({{game.id, {1, "line\n", *game.last_line, false}}});
    if (game.dropped_at >= 0) scores->note_live(game.id, 0, game.dropped_at);
  }
  EXPECT_EQ(scores->forget_lives_before(1000 * s), 3);
  for (const auto& game : games) EXPECT_EQ(scores->live(game.id).has_value(), !game.forgotten) << game.id;
  EXPECT_EQ(scores->forget_lives_before(1000 * s), 0);
  // Their lines went with them; those of the games kept stayed.
  EXPECT_EQ(database_->column("SELECT count(*) FROM live_lines"), std::vector<std::string>{"3"});
}

class PostgresqlStoreTest : public testing::Test {
 protected:
  void SetUp() override { make_postgres_database(database_); }
  std::unique_ptr<Database> database_;
};

// A read replica refuses writes: a session that may only read stands in for one.
TEST_F(PostgresqlStoreTest, AReadOnlyDatabaseServesTheBoardAndRefusesWrites) {
  std::string read_only = database_->url() + "&options=-c%20default_transaction_read_only%3Don";
  try {
    store::open(read_only);
    FAIL() << "opened a read-only database that holds no store";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no store yet"), std::string::npos) << error.what();
  }
  auto primary = store::open(database_->url());
  auto player = *primary->add_player("Pelto", "t");
  auto id = primary->add_run(a_run(player, "seen", 300), 10).id;

  auto replica = store::open(read_only);
  auto board = replica->board({.board = Board::recorded});
  ASSERT_EQ(ids(board), std::vector{id});
  EXPECT_EQ(replica->rank(board[0]), 1);
  EXPECT_EQ(replica->count({.board = Board::recorded}), 1);
  EXPECT_EQ(replica->place_of({.board = Board::recorded}, player), 0);
  EXPECT_EQ(replica->bests_of(player).recorded->id, id);
  EXPECT_FALSE(replica->live("no such game"));
  EXPECT_EQ(*replica->recording(id), "recording of seen");
  EXPECT_EQ(replica->player_by_token("t")->id, player);
  EXPECT_THROW(replica->add_run(a_run(player, "refused", 1), 11), std::runtime_error);
  EXPECT_THROW(replica->add_player("Ada", "u"), std::runtime_error);
  // The failed writes left the replica's connections fit for reading.
  EXPECT_EQ(replica->board({.board = Board::recorded}).size(), 1u);
}

// PostgreSQL restarted, or failed over, under a running server: the pooled
// connections it closed are made again, and no call fails for them.
TEST_F(PostgresqlStoreTest, ConnectionsPostgresqlClosedAreMadeAgain) {
  auto scores = store::open(database_->url());
  auto player = *scores->add_player("Pelto", "t");
  scores->add_run(a_run(player, "before", 300), 10);
  // Fill the pool with several connections, all then idle.
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i) readers.emplace_back([&] { scores->board({.board = Board::recorded}); });
  for (auto& reader : readers) reader.join();
  const std::string close_all =
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
      " WHERE datname = current_database() AND pid <> pg_backend_pid()";
  ASSERT_NE(database_->column(close_all), std::vector<std::string>{"0"});

  EXPECT_EQ(scores->board({.board = Board::recorded}).size(), 1u);
  database_->column(close_all);
  EXPECT_EQ(scores->add_run(a_run(player, "after", 400), 20).outcome, Added::added);
  database_->column(close_all);
  EXPECT_TRUE(scores->add_player("Ada", "u"));
  database_->column(close_all);
  EXPECT_EQ(scores->player_by_token("u")->name, "Ada");
  EXPECT_EQ(scores->board({.board = Board::recorded, .best_per_player = false}).size(), 2u);
}

TEST(StoreOpen, RefusesWhatItCannotUseSayingWhy) {
  char pattern[] = "/tmp/gq-store.XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/not-a-store") << std::string(4096, 'x');
  struct Case {
    std::string url, told;
  };
  for (const auto& [url, told] : std::vector<Case>{
           {"", "is no store"},
           {"mysql://root:secret@host/db", "is no store"},
           {"sqlite:", "names no file"},
           {"sqlite:" + dir + "/no/such/folder/scores.db", "cannot open"},
           {"sqlite:" + dir + "/not-a-store", "not a database"},
           {"postgresql://gq:secret@/gulpquest?host=" + dir + "/no-socket-here", "cannot connect"},
       }) {
    try {
      store::open(url);
      ADD_FAILURE() << "opened " << url;
    } catch (const std::runtime_error& error) {
      std::string message = error.what();
      EXPECT_NE(message.find(told), std::string::npos) << url << ": " << message;
      EXPECT_EQ(message.find("secret"), std::string::npos) << url << ": " << message;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
