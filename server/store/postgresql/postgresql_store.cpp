#include "server/store/postgresql/postgresql_store.h"

#include <algorithm>
#include <type_traits>

#include "server/clock.h"
#include "server/store/pool.h"
#include "server/store/postgresql/postgresql_connection.h"
#include "server/store/postgresql/postgresql_schema.h"
#include "server/store/rows.h"

namespace store::postgresql {

namespace {

// Enough for a server's request threads; PostgreSQL's own limit is shared by
// every server on the database.
constexpr std::size_t max_connections = 8;

#define RUN_COLUMNS                                                                                      \
  "SELECT r.id, p.name, r.board, r.score, r.level, r.food_eaten, r.game_seconds, r.ended, r.submitted, " \
  "r.daily, r.ranked, r.note, r.marks FROM runs r JOIN players p ON p.id = r.player_id "

const Statement add_player_row{"add_player",
                               "INSERT INTO players (name, name_key, token_hash, created) VALUES ($1, $2, $3, $4)"
                               " ON CONFLICT (name_key) DO NOTHING RETURNING id"};
const Statement player_with_token{"player_by_token", "SELECT id, name FROM players WHERE token_hash = $1"};
const Statement add_run_row{
    "add_run",
    "INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted, ranked,"
    " daily, note, identity, marks) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)"
    " ON CONFLICT DO NOTHING RETURNING id"};
const Statement add_recording{"add_recording", "INSERT INTO recordings (run_id, bytes) VALUES ($1, $2)"};
const Statement run_with_hash{"run_by_hash", "SELECT min(id) FROM runs WHERE hash = $1 OR identity = $2"};
const Statement run_with_id{"run", RUN_COLUMNS "WHERE r.id = $1"};
const Statement recording_of{"recording", "SELECT bytes FROM recordings WHERE run_id = $1"};
// One statement per shape of query, with only the terms it needs, so that
// the planner sees which index serves it, in a generic plan too: the board
// in its order, a day's table, or the runs since a time.
#define RUNS_OF_BOARD(ranked) RUN_COLUMNS "WHERE r.board = $1 AND r.ranked = " ranked
#define BOARD_ORDER(limit) " ORDER BY r.score DESC, r.submitted, r.id LIMIT " limit
// [ranked][daily][since]
const Statement board_runs[2][2][2] = {
    {{{"unranked", RUNS_OF_BOARD("false") BOARD_ORDER("$2")},
      {"unranked_since", RUNS_OF_BOARD("false") " AND r.submitted >= $2" BOARD_ORDER("$3")}},
     {{"unranked_daily", RUNS_OF_BOARD("false") " AND r.daily = $2" BOARD_ORDER("$3")},
      {"unranked_daily_since", RUNS_OF_BOARD("false") " AND r.daily = $2 AND r.submitted >= $3" BOARD_ORDER("$4")}}},
    {{{"board", RUNS_OF_BOARD("true") BOARD_ORDER("$2")},
      {"board_since", RUNS_OF_BOARD("true") " AND r.submitted >= $2" BOARD_ORDER("$3")}},
     {{"board_daily", RUNS_OF_BOARD("true") " AND r.daily = $2" BOARD_ORDER("$3")},
      {"board_daily_since", RUNS_OF_BOARD("true") " AND r.daily = $2 AND r.submitted >= $3" BOARD_ORDER("$4")}}},
};

// The runs at higher scores, from the counts per score, and the ranked runs
// at its score that came before it: all of them less those from it on, which
// are few for the recent runs whose rank is asked most.
const Statement place_of_run{
    "rank",
    "SELECT 1 + coalesce((SELECT sum(runs) FROM board_scores WHERE board = $1 AND score > $2), 0)"
    " + coalesce((SELECT runs FROM board_scores WHERE board = $1 AND score = $2), 0)"
    " - (SELECT count(*) FROM runs WHERE board = $1 AND ranked = true AND score = $2"
    " AND (submitted, id) >= ($3, $4))"};
// Taken last in a run's transaction: the row is held until the commit.
const Statement count_score{"count_score",
                            "INSERT INTO board_scores (board, score, runs) VALUES ($1, $2, 1)"
                            " ON CONFLICT (board, score) DO UPDATE SET runs = board_scores.runs + 1"};

Run read_run(const Result& rows, int row) {
  return Run{rows.integer(row, 0),       rows.text(row, 1),     stored_board(rows.text(row, 2)),
             rows.integer(row, 3),       rows.integer(row, 4),  rows.integer(row, 5),
             rows.real(row, 6),          rows.text(row, 7),     rows.integer(row, 8),
             rows.maybe_integer(row, 9), rows.boolean(row, 10), rows.text(row, 11),
             rows.text(row, 12)};
}

class PostgresqlStore final : public Store {
 public:
  explicit PostgresqlStore(const std::string& url)
      : pool_(max_connections, [url] { return std::make_unique<Connection>(url); }) {
    auto first = std::make_unique<Connection>(url);
    migrate(*first);
    pool_.keep(std::move(first));
  }

  std::optional<std::int64_t> add_player(const std::string& name, const std::string& token_hash) override {
    return transaction([&](Connection& connection) -> std::optional<std::int64_t> {
      auto added = connection.run(add_player_row,
                                  Params().add(name).add(name_key(name)).add(token_hash).add(server_clock::now_ms()));
      if (added.rows() == 0) return std::nullopt;
      return added.integer(0, 0);
    });
  }

  std::optional<Player> player_by_token(const std::string& token_hash) override {
    return with_connection([&](Connection& connection) -> std::optional<Player> {
      auto found = connection.run(player_with_token, Params().add(token_hash));
      if (found.rows() == 0) return std::nullopt;
      return Player{found.integer(0, 0), found.text(0, 1)};
    });
  }

  AddResult add_run(const NewRun& run, std::int64_t now) override {
    return transaction([&](Connection& connection) { return insert_run(connection, run, now); });
  }

  std::optional<Run> run(std::int64_t id) override {
    return with_connection([&](Connection& connection) -> std::optional<Run> {
      auto found = connection.run(run_with_id, Params().add(id));
      if (found.rows() == 0) return std::nullopt;
      return read_run(found, 0);
    });
  }

  std::optional<std::string> recording(std::int64_t id) override {
    return with_connection([&](Connection& connection) -> std::optional<std::string> {
      auto found = connection.run_binary(recording_of, Params().add(id));
      if (found.rows() == 0) return std::nullopt;
      return found.text(0, 0);
    });
  }

  std::vector<Run> board(const Query& query) override { return list(query, true); }

  std::vector<Run> unranked(const Query& query) override { return list(query, false); }

  std::int64_t rank(const Run& run) override {
    return with_connection([&](Connection& connection) {
      auto place =
          connection.run(place_of_run, Params().add(to_text(run.board)).add(run.score).add(run.submitted).add(run.id));
      return place.integer(0, 0);
    });
  }

 private:
  // Does the work on a borrowed connection. A connection that PostgreSQL
  // closed (a restart, a failover) fails at the first statement sent on it,
  // which then did nothing: the work runs once more, on a fresh connection.
  template <class Work>
  std::invoke_result_t<Work&, Connection&> with_connection(Work&& work) {
    for (int attempt = 0;; ++attempt) {
      auto connection = pool_.borrow();
      std::size_t answers = connection->answers();
      try {
        return work(*connection);
      } catch (const std::runtime_error&) {
        if (attempt > 0 || !connection->lost() || connection->answers() != answers) throw;
        pool_.drop_idle();
      }
    }
  }

  // The same, in a transaction that commits when the work returns.
  template <class Work>
  std::invoke_result_t<Work&, Connection&> transaction(Work&& work) {
    return with_connection([&](Connection& connection) {
      Transaction transaction(connection);
      auto result = work(connection);
      transaction.commit();
      return result;
    });
  }

  // Each statement of the transaction sees what other servers committed
  // before it began (read committed): an insert that meets another's
  // uncommitted twin waits for it, and the look-up after sees it.
  static AddResult insert_run(Connection& connection, const NewRun& run, std::int64_t now) {
    bool may_rank = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
      auto inserted = connection.run(add_run_row, Params()
                                                      .add(run.player_id)
                                                      .add(to_text(run.board))
                                                      .add(run.hash)
                                                      .add(run.score)
                                                      .add(run.level)
                                                      .add(run.food_eaten)
                                                      .add(run.game_seconds)
                                                      .add(run.ended)
                                                      .add(now)
                                                      .add(std::string_view(may_rank ? "true" : "false"))
                                                      .add(run.daily)
                                                      .add(run.note)
                                                      .add(identity_of(run))
                                                      .add(run.marks));
      if (inserted.rows() == 1) {
        std::int64_t id = inserted.integer(0, 0);
        connection.run(add_recording, Params().add(id).add_bytes(run.recording));
        if (may_rank) connection.run(count_score, Params().add(to_text(run.board)).add(run.score));
        return {Added::added, id};
      }
      auto same = connection.run(run_with_hash, Params().add(run.hash).add(identity_of(run)));
      if (!same.is_null(0, 0)) return {Added::duplicate, same.integer(0, 0)};
      may_rank = false;  // not the player's first daily witnessed run of that day
    }
    connection.fail("a run was refused by the store's keys");
  }

  std::vector<Run> list(const Query& query, bool ranked) {
    return with_connection([&](Connection& connection) { return list(connection, query, ranked); });
  }

  static std::vector<Run> list(Connection& connection, const Query& query, bool ranked) {
    std::int64_t limit = std::clamp(query.limit, 1, max_limit);
    Params params;
    bool since = query.since > 0;
    params.add(to_text(query.board));
    if (query.daily) params.add(*query.daily);
    if (since) params.add(query.since);
    params.add(limit);
    auto found = connection.run(board_runs[ranked][query.daily.has_value()][since], params);
    std::vector<Run> runs;
    for (int row = 0; row < found.rows(); ++row) runs.push_back(read_run(found, row));
    return runs;
  }

  Pool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> open_store(const std::string& url) { return std::make_unique<PostgresqlStore>(url); }

}  // namespace store::postgresql
