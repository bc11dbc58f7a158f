/*
 * Keeps players, runs, recordings and live games in PostgreSQL over a small pool of connections.
 * Writes go through transaction, which wraps with_connection; single look-ups use with_connection
 * directly, and the shared board queries come through read, which adds a snapshot and lends them a
 * PostgresqlReader. The constructor migrates the schema before a request can borrow a connection.
 * Work given to with_connection may be started twice, so it should change nothing outside the
 * database that a second run would spoil.
 */
#include "server/store/postgresql/postgresql_store.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "server/clock.h"
#include "server/store/board_queries.h"
#include "server/store/pool.h"
#include "server/store/postgresql/postgresql_connection.h"
#include "server/store/postgresql/postgresql_live.h"
#include "server/store/postgresql/postgresql_schema.h"
#include "server/store/rows.h"
#include "server/store/shared_queries.h"

namespace store::postgresql {

namespace {

// Enough for a server's request threads; PostgreSQL's own limit is shared by
// every server on the database.
constexpr std::size_t max_connections = 8;

// Only a clash on name_key is passed over, giving no row; a token_hash already in use still fails
// as an error.
const Statement add_player_row{"add_player",
                               "INSERT INTO players (name, name_key, token_hash, created) VALUES ($1, $2, $3, $4)"
                               " ON CONFLICT (name_key) DO NOTHING RETURNING id"};
const Statement player_with_token{"player_by_token", "SELECT id, name FROM players WHERE token_hash = $1"};
// With no conflict target, a clash on any unique key gives no row: the hash, the identity, or a
// player's ranked daily. The answer does not say which, so insert_run looks it up.
const Statement add_run_row{
    "add_run",
    "INSERT INTO runs (player_id, board, hash, score, level, food_eaten, game_seconds, ended, submitted, ranked,"
    " daily, note, identity, marks, day, week)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)"
    " ON CONFLICT DO NOTHING RETURNING id"};
const Statement add_recording{"add_recording", "INSERT INTO recordings (run_id, bytes) VALUES ($1, $2)"};
// min gives one row even when nothing matches, holding NULL, so the caller tests is_null and not
// the row count. If hash and identity match two different runs, the lower id is answered.
const Statement run_with_hash{"run_by_hash", "SELECT min(id) FROM runs WHERE hash = $1 OR identity = $2"};
const Statement recording_of{"recording", "SELECT bytes FROM recordings WHERE run_id = $1"};
// The shared board queries' statements on one connection.
class ResultRow final : public Row {
 public:
  // Holds a reference to the result, so a row is good only while read is handing it out; a
  // callback copies what it wants to keep.
  ResultRow(const Result& result, int row) : result_(result), row_(row) {}
  std::int64_t integer(int column) const override { return result_.integer(row_, column); }
  std::optional<std::int64_t> maybe_integer(int column) const override { return result_.maybe_integer(row_, column); }
  double real(int column) const override { return result_.real(row_, column); }
  std::string text(int column) const override { return result_.text(row_, column); }
  bool boolean(int column) const override { return result_.boolean(row_, column); }

 private:
  const Result& result_;
  int row_;
};

class PostgresqlReader final : public Reader {
 public:
  explicit PostgresqlReader(Connection& connection) : connection_(connection) {}
  void read(const Sql& statement, const Values& values, const std::function<void(const Row&)>& each) override {
    Params params;
    for (const Value& value : values) {
      // Picks the add for the type each value holds. Values are added in order, so the first one
      // becomes $1.
      std::visit([&](const auto& v) { params.add(v); }, value);
    }
    auto result = connection_.run(Statement{statement.name.c_str(), statement.text.c_str()}, params);
    for (int row = 0; row < result.rows(); ++row) each(ResultRow(result, row));
  }

 private:
  Connection& connection_;
};

class PostgresqlStore final : public SharedQueries<PostgresqlStore> {
 public:
  explicit PostgresqlStore(const std::string& url)
      : pool_(max_connections, [url] { return std::make_unique<Connection>(url); }) {
    // Migrated before it joins the pool: if the migration throws, no store is made.
    auto first = std::make_unique<Connection>(url);
    migrate(*first);
    pool_.keep(std::move(first));
  }

  std::optional<std::int64_t> add_player(const std::string& name, const std::string& token_hash) override {
    return transaction([&](Connection& connection) -> std::optional<std::int64_t> {
      auto added = connection.run(add_player_row,
                                  Params().add(name).add(name_key(name)).add(token_hash).add(server_clock::now_ms()));
      // No row means the name's key is taken, perhaps by a lookalike spelled differently.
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

  std::optional<std::string> recording(std::int64_t id) override {
    return with_connection([&](Connection& connection) -> std::optional<std::string> {
      // Asked for in binary because PostgreSQL's text form of BYTEA is escaped, not the bytes
      // themselves.
      auto found = connection.run_binary(recording_of, Params().add(id));
      if (found.rows() == 0) return std::nullopt;
      return found.text(0, 0);
    });
  }

  void begin_live(const LiveGame& game) override {
    // transaction keeps its work's result in a variable, which cannot be void, so the work ends in
    // a 0 that is dropped here.
    transaction([&](Connection& connection) { return (live::begin(connection, game), 0); });
  }

  void add_live_lines(const std::vector<std::pair<std::string, LiveLines>>& batch) override {
    transaction([&](Connection& connection) { return (live::add_lines(connection, batch), 0); });
  }

  void note_live(const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) override {
    transaction(
        [&](Connection& connection) { return (live::note(connection, id, longest_break_ms, dropped_at_ms), 0); });
  }

  std::optional<LiveGame> live(const std::string& id) override {
    return with_connection([&](Connection& connection) {
      Snapshot snapshot(connection);  // the game and its chunks as of one moment
      return live::game(connection, id);
    });
  }

  std::optional<std::string> live_of_player(std::int64_t player_id) override {
    return with_connection([&](Connection& connection) { return live::of_player(connection, player_id); });
  }

  std::vector<LiveGame> lives(int limit) override {
    return with_connection([&](Connection& connection) { return live::in_play(connection, limit); });
  }

  void end_live(const std::string& id) override {
    transaction([&](Connection& connection) { return (live::end(connection, id), 0); });
  }

  int forget_lives_before(std::int64_t dropped_before_ms) override {
    return transaction([&](Connection& connection) { return live::forget_before(connection, dropped_before_ms); });
  }

 private:
  // Lets the base class call the private read below.
  friend class SharedQueries<PostgresqlStore>;
  // The shared queries on a borrowed connection, as of one moment (a page,
  // the counts it starts from and the bucket it reads agree).
  template <class Work>
  std::invoke_result_t<Work&, Reader&> read(Work&& work) {
    return with_connection([&](Connection& connection) {
      Snapshot snapshot(connection);
      PostgresqlReader reader(connection);
      return work(reader);
    });
  }

  // Does the work on a borrowed connection. A connection that PostgreSQL
  // closed (a restart, a failover) fails at the first statement sent on it,
  // which then did nothing: the work runs once more, on a fresh connection.
  template <class Work>
  std::invoke_result_t<Work&, Connection&> with_connection(Work&& work) {
    for (int attempt = 0;; ++attempt) {
      auto connection = pool_.borrow();
      // Taken before the work, to tell afterwards whether any statement was answered on this
      // connection.
      std::size_t answers = connection->answers();
      try {
        return work(*connection);
      } catch (const std::runtime_error&) {
        // Tried again only on the first attempt, when the connection is lost and nothing was
        // answered since it was borrowed. Once a statement has been answered the error goes to the
        // caller, so a transaction whose commit got no reply is not done a second time.
        if (attempt > 0 || !connection->lost() || connection->answers() != answers) throw;
        // Idle connections may have been closed by the same restart; without this the one retry
        // could borrow another dead one.
        pool_.drop_idle();
      }
    }
  }

  // The same, in a transaction that commits when the work returns.
  template <class Work>
  std::invoke_result_t<Work&, Connection&> transaction(Work&& work) {
    return with_connection([&](Connection& connection) {
      Transaction transaction(connection);
      // Held until the commit succeeds: if the commit throws, the caller gets the error and never
      // a result that was not kept.
      auto result = work(connection);
      transaction.commit();
      return result;
    });
  }

  // Each statement of the transaction sees what other servers committed
  // before it began (read committed): an insert that meets another's
  // uncommitted twin waits for it, and the look-up after sees it.
  static AddResult insert_run(Connection& connection, const NewRun& run, std::int64_t now) {
    // Starts as ranked and lets the unique keys decide. For a player's second witnessed daily run
    // of a day, the first insert is refused, the look-up finds no twin, and the second insert goes
    // in with ranked false, which runs_first_daily does not cover.
    bool may_rank = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
      // submitted, day and week all come from the one now, so the row cannot disagree with itself
      // about its period.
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
                                                      .add(run.marks)
                                                      .add(board_queries::day_of(now))
                                                      .add(board_queries::week_of(board_queries::day_of(now))));
      if (inserted.rows() == 1) {
        std::int64_t id = inserted.integer(0, 0);
        // The recording refers to the run's id, so it goes second; sharing the transaction,
        // neither is kept without the other.
        connection.run(add_recording, Params().add(id).add_bytes(run.recording));
        // The counts and bests are brought up to date in the same transaction, and only for a
        // ranked run.
        if (may_rank) {
          PostgresqlReader reader(connection);
          board_queries::keep_in_step(reader, run, id, now);
        }
        return {Added::added, id};
      }
      // Tells a twin from a refused daily: a match by hash or identity is a duplicate, answered
      // with the id already kept.
      auto same = connection.run(run_with_hash, Params().add(run.hash).add(identity_of(run)));
      if (!same.is_null(0, 0)) return {Added::duplicate, same.integer(0, 0)};
      may_rank = false;  // not the player's first daily witnessed run of that day
    }
    connection.fail("a run was refused by the store's keys");
  }

  Pool<Connection> pool_;
};

}  // namespace

// Connects and migrates before returning, so a failure of either is thrown here and not at the
// first request.
std::unique_ptr<Store> open_store(const std::string& url) { return std::make_unique<PostgresqlStore>(url); }

}  // namespace store::postgresql
