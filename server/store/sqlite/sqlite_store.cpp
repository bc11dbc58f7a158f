#include "server/store/sqlite/sqlite_store.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "server/clock.h"
#include "server/store/pool.h"
#include "server/store/rows.h"
#include "server/store/sqlite/sqlite_connection.h"
#include "server/store/sqlite/sqlite_schema.h"

namespace store::sqlite {

namespace {

// Readers never wait for one another in WAL mode; writers queue on the file.
constexpr std::size_t max_connections = 8;

#define RUN_COLUMNS                                                                                      \
  "SELECT r.id, p.name, r.board, r.score, r.level, r.food_eaten, r.game_seconds, r.ended, r.submitted, " \
  "r.daily, r.ranked, r.note, r.marks FROM runs r JOIN players p ON p.id = r.player_id "
// One text per shape of query, with only the terms it needs, so that even
// without statistics SQLite walks the index that serves it: the board in its
// order, a day's table, or the runs since a time. Ranked and unranked runs
// are told apart in the text too.
#define BOARD_ORDER " ORDER BY r.score DESC, r.submitted, r.id LIMIT ?"
#define RUNS_OF_BOARD(ranked) RUN_COLUMNS "WHERE r.board = ? AND r.ranked = " ranked
#define SINCE " AND r.submitted >= ?"
#define OF_DAY " AND r.daily = ?"
// [ranked][daily][since]
const char* const board_runs[2][2][2] = {
    {{RUNS_OF_BOARD("0") BOARD_ORDER, RUNS_OF_BOARD("0") SINCE BOARD_ORDER},
     {RUNS_OF_BOARD("0") OF_DAY BOARD_ORDER, RUNS_OF_BOARD("0") OF_DAY SINCE BOARD_ORDER}},
    {{RUNS_OF_BOARD("1") BOARD_ORDER, RUNS_OF_BOARD("1") SINCE BOARD_ORDER},
     {RUNS_OF_BOARD("1") OF_DAY BOARD_ORDER, RUNS_OF_BOARD("1") OF_DAY SINCE BOARD_ORDER}},
};

Run read_run(const Cursor& row) {
  return Run{row.integer(0),       row.text(1),          stored_board(row.text(2)),
             row.integer(3),       row.integer(4),       row.integer(5),
             row.real(6),          row.text(7),          row.integer(8),
             row.maybe_integer(9), row.integer(10) != 0, row.text(11),
             row.text(12)};
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path)
      : pool_(max_connections, [path] { return std::make_unique<Connection>(path); }) {
    auto first = std::make_unique<Connection>(path);
    migrate(*first);
    pool_.keep(std::move(first));
  }

  std::optional<std::int64_t> add_player(const std::string& name, const std::string& token_hash) override {
    auto connection = pool_.borrow();
    Transaction transaction(*connection);
    std::optional<std::int64_t> id;
    {
      auto added = connection->query(
          "INSERT INTO players (name, name_key, token_hash, created) VALUES (?, ?, ?, ?)"
          " ON CONFLICT (name_key) DO NOTHING RETURNING id");
      added.bind(name).bind(name_key(name)).bind(token_hash).bind(server_clock::now_ms());
      if (added.next()) id = added.integer(0);
      added.run();
    }
    transaction.commit();
    return id;
  }

  std::optional<Player> player_by_token(const std::string& token_hash) override {
    auto connection = pool_.borrow();
    auto found = connection->query("SELECT id, name FROM players WHERE token_hash = ?");
    found.bind(token_hash);
    if (!found.next()) return std::nullopt;
    return Player{found.integer(0), found.text(1)};
  }

  // SQLite has one writer, and a durable commit waits for the disk: the
  // runs that arrive while one commits are written together, in one
  // transaction and one flush, and each caller returns once that commit has.
  AddResult add_run(const NewRun& run, std::int64_t now) override {
    Pending mine;
    mine.run = &run;
    mine.now = now;
    std::unique_lock guard(group_lock_);
    group_.push_back(&mine);
    while (!mine.done) {
      if (writing_) {
        group_written_.wait(guard);
        continue;
      }
      writing_ = true;
      std::vector<Pending*> batch;
      batch.swap(group_);
      guard.unlock();
      write_together(batch);
      guard.lock();
      writing_ = false;
      for (Pending* pending : batch) pending->done = true;
      group_written_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.result;
  }

  std::optional<Run> run(std::int64_t id) override {
    auto connection = pool_.borrow();
    auto found = connection->query(RUN_COLUMNS "WHERE r.id = ?");
    found.bind(id);
    if (!found.next()) return std::nullopt;
    return read_run(found);
  }

  std::optional<std::string> recording(std::int64_t id) override {
    auto connection = pool_.borrow();
    auto found = connection->query("SELECT bytes FROM recordings WHERE run_id = ?");
    found.bind(id);
    if (!found.next()) return std::nullopt;
    return found.blob(0);
  }

  std::vector<Run> board(const Query& query) override { return list(query, true); }

  std::vector<Run> unranked(const Query& query) override { return list(query, false); }

  // The runs at higher scores, from the counts per score, and the ranked
  // runs at its score that came before it: all of them less those from it on,
  // which are few for the recent runs whose rank is asked most.
  std::int64_t rank(const Run& run) override {
    auto connection = pool_.borrow();
    auto place = connection->query(
        "SELECT 1 + coalesce((SELECT sum(runs) FROM board_scores WHERE board = ?1 AND score > ?2), 0)"
        " + coalesce((SELECT runs FROM board_scores WHERE board = ?1 AND score = ?2), 0)"
        " - (SELECT count(*) FROM runs WHERE board = ?1 AND ranked = 1 AND score = ?2"
        " AND (submitted, id) >= (?3, ?4))");
    place.bind(to_text(run.board)).bind(run.score).bind(run.submitted).bind(run.id);
    place.next();
    return place.integer(0);
  }

 private:
  struct Pending {
    const NewRun* run = nullptr;
    std::int64_t now = 0;
    AddResult result{};
    std::exception_ptr error;
    bool done = false;
  };

  // Each run in a savepoint of its own, so that one that fails fails alone;
  // a commit that fails fails them all.
  void write_together(const std::vector<Pending*>& batch) {
    auto connection = pool_.borrow();
    try {
      Transaction transaction(*connection);
      for (Pending* pending : batch) {
        connection->exec("SAVEPOINT run");
        try {
          pending->result = insert_run(*connection, *pending->run, pending->now);
        } catch (...) {
          pending->error = std::current_exception();
          connection->exec("ROLLBACK TO run");
        }
        connection->exec("RELEASE run");
      }
      transaction.commit();
    } catch (...) {
      for (Pending* pending : batch) pending->error = std::current_exception();
    }
  }

  // Inside the write transaction: SQLite has one writer at a time, and the
  // unique keys decide as they would between servers.
  static AddResult insert_run(Connection& connection, const NewRun& run, std::int64_t now) {
    bool may_rank = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (auto id = insert_row(connection, run, now, may_rank)) {
        connection.query("INSERT INTO recordings (run_id, bytes) VALUES (?, ?)")
            .bind(*id)
            .bind_blob(run.recording)
            .run();
        if (may_rank) {
          connection
              .query(
                  "INSERT INTO board_scores (board, score, runs) VALUES (?, ?, 1)"
                  " ON CONFLICT (board, score) DO UPDATE SET runs = runs + 1")
              .bind(to_text(run.board))
              .bind(run.score)
              .run();
        }
        return {Added::added, *id};
      }
      auto same = connection.query("SELECT min(id) FROM runs WHERE hash = ? OR identity = ?");
      same.bind(run.hash).bind(identity_of(run));
      if (same.next() && same.maybe_integer(0)) return {Added::duplicate, same.integer(0)};
      may_rank = false;  // not the player's first daily witnessed run of that day
    }
    connection.fail("a run was refused by the store's keys");
  }

  static std::optional<std::int64_t> insert_row(Connection& connection, const NewRun& run, std::int64_t now,
                                                bool ranked) {
    auto inserted = connection.query(
        "INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted,"
        " ranked, daily, note, identity, marks) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT DO NOTHING RETURNING id");
    inserted.bind(run.player_id).bind(to_text(run.board)).bind(run.hash).bind(run.score).bind(run.level);
    inserted.bind(run.food_eaten).bind(run.game_seconds).bind(run.ended).bind(now);
    inserted.bind(std::int64_t{ranked}).bind(run.daily).bind(run.note).bind(identity_of(run)).bind(run.marks);
    if (!inserted.next()) return std::nullopt;
    std::int64_t id = inserted.integer(0);
    inserted.run();
    return id;
  }

  std::vector<Run> list(const Query& query, bool ranked) {
    auto connection = pool_.borrow();
    std::int64_t limit = std::clamp(query.limit, 1, max_limit);
    bool since = query.since > 0;
    auto found = connection->query(board_runs[ranked][query.daily.has_value()][since]);
    found.bind(to_text(query.board));
    if (query.daily) found.bind(*query.daily);
    if (since) found.bind(query.since);
    found.bind(limit);
    std::vector<Run> runs;
    while (found.next()) runs.push_back(read_run(found));
    return runs;
  }

  Pool<Connection> pool_;
  std::mutex group_lock_;
  std::condition_variable group_written_;
  std::vector<Pending*> group_;  // runs waiting for the next commit
  bool writing_ = false;         // a commit is under way
};

}  // namespace

std::unique_ptr<Store> open_store(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace store::sqlite
