/*
 * Implements the store on one SQLite file through a pool of connections. Methods borrow a
 * connection for one call, and the guards and cursors declared after it are gone before it is
 * given back. The shared queries read through read(), which gives them a Reader over one snapshot.
 * New runs take another path: add_run queues them under a lock, one caller writes the whole queue
 * with write_together, and insert_run lets the table's unique keys decide whether a run is added,
 * added unranked or a duplicate.
 */
#include "server/store/sqlite/sqlite_store.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "server/clock.h"
#include "server/store/board_queries.h"
#include "server/store/pool.h"
#include "server/store/reader.h"
#include "server/store/rows.h"
#include "server/store/shared_queries.h"
#include "server/store/sqlite/sqlite_connection.h"
#include "server/store/sqlite/sqlite_live.h"
#include "server/store/sqlite/sqlite_schema.h"

namespace store::sqlite {

namespace {

// Readers never wait for one another in WAL mode; writers queue on the file.
constexpr std::size_t max_connections = 8;

// The shared board queries' statements on one connection.
class CursorRow final : public Row {
 public:
  explicit CursorRow(const Cursor& cursor) : cursor_(cursor) {}
  std::int64_t integer(int column) const override { return cursor_.integer(column); }
  std::optional<std::int64_t> maybe_integer(int column) const override { return cursor_.maybe_integer(column); }
  double real(int column) const override { return cursor_.real(column); }
  std::string text(int column) const override { return cursor_.text(column); }
  bool boolean(int column) const override { return cursor_.integer(column) != 0; }

 private:
  const Cursor& cursor_;
};

class SqliteReader final : public Reader {
 public:
  explicit SqliteReader(Connection& connection) : connection_(connection) {}
  // Values are bound in list order, std::visit choosing the bind overload for the type held. The
  // single CursorRow shows whichever row the cursor stands on, so the callback must copy what it
  // needs before returning.
  void read(const Sql& statement, const Values& values, const std::function<void(const Row&)>& each) override {
    auto cursor = connection_.query(statement.sqlite_text.c_str());
    for (const Value& value : values) {
      std::visit([&](const auto& v) { cursor.bind(v); }, value);
    }
    CursorRow row(cursor);
    while (cursor.next()) each(row);
  }

 private:
  Connection& connection_;
};

class SqliteStore final : public SharedQueries<SqliteStore> {
 public:
  explicit SqliteStore(const std::string& path)
      : pool_(max_connections, [path] { return std::make_unique<Connection>(path); }) {
    // The schema is brought up to date before the constructor returns, so no method runs against
    // an older one; if migrate throws, there is no store.
    auto first = std::make_unique<Connection>(path);
    migrate(*first);
    pool_.keep(std::move(first));
  }

  std::optional<std::int64_t> add_player(const std::string& name, const std::string& token_hash) override {
    auto connection = pool_.borrow();
    Transaction transaction(*connection);
    std::optional<std::int64_t> id;
    {
      // RETURNING gives a row only when one was inserted, so a name_key already taken leaves id
      // empty. A conflict on any other key is not covered by this clause and throws.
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
    // This lives on the caller's stack and the queue holds only its address, so the caller must
    // stay in the loop until its run is done.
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
      // With no commit under way, a run not yet done is still in group_, so the batch taken here
      // includes the caller's own. If B and C queue while A writes, A wakes both, and the first to
      // get the lock writes the two together while the other waits.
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

  std::optional<std::string> recording(std::int64_t id) override {
    auto connection = pool_.borrow();
    auto found = connection->query("SELECT bytes FROM recordings WHERE run_id = ?");
    found.bind(id);
    if (!found.next()) return std::nullopt;
    return found.blob(0);
  }

  // The borrowed handle is a temporary that lasts to the end of the full expression, so the
  // connection stays lent for the whole call, here and in the live methods below.
  void begin_live(const LiveGame& game) override { live::begin(*pool_.borrow(), game); }

  void add_live_lines(const std::vector<std::pair<std::string, LiveLines>>& batch) override {
    live::add_lines(*pool_.borrow(), batch);
  }

  void note_live(const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) override {
    live::note(*pool_.borrow(), id, longest_break_ms, dropped_at_ms);
  }

  std::optional<LiveGame> live(const std::string& id) override { return live::game(*pool_.borrow(), id); }

  std::optional<std::string> live_of_player(std::int64_t player_id) override {
    return live::of_player(*pool_.borrow(), player_id);
  }

  std::vector<LiveGame> lives(int limit) override { return live::in_play(*pool_.borrow(), limit); }

  void end_live(const std::string& id) override { live::end(*pool_.borrow(), id); }

  int forget_lives_before(std::int64_t dropped_before_ms) override {
    return live::forget_before(*pool_.borrow(), dropped_before_ms);
  }

 private:
  friend class SharedQueries<SqliteStore>;
  // Reads on a borrowed connection, as of one moment (a page, the counts it
  // starts from and the bucket it reads agree).
  template <class Work>
  std::invoke_result_t<Work&, Reader&> read(Work&& work) {
    auto connection = pool_.borrow();
    Snapshot snapshot(*connection);
    SqliteReader reader(*connection);
    return work(reader);
  }

  // result and error are written without group_lock_; the owner reads them only after seeing done
  // set under that lock, which makes those writes visible to it.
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
          // ROLLBACK TO undoes the run's writes but leaves the savepoint open, so the RELEASE
          // below is needed on both paths.
          connection->exec("ROLLBACK TO run");
        }
        connection->exec("RELEASE run");
      }
      transaction.commit();
    } catch (...) {
      // Nothing of the batch was kept, so runs that already had a result get the error too;
      // add_run looks at error first.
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
        // This runs on the same connection inside the same savepoint, so it sees the new row, and
        // a throw here undoes the run and its recording as well.
        if (may_rank) {
          SqliteReader reader(connection);
          board_queries::keep_in_step(reader, run, *id, now);
        }
        return {Added::added, *id};
      }
      // insert_row does not say which key refused the run. A hash or identity already there makes
      // it a duplicate; otherwise the second attempt stores it with ranked 0. With no match min()
      // still gives one row, holding null, hence the maybe_integer test.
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
        " ranked, daily, note, identity, marks, day, week) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT DO NOTHING RETURNING id");
    inserted.bind(run.player_id).bind(to_text(run.board)).bind(run.hash).bind(run.score).bind(run.level);
    inserted.bind(run.food_eaten).bind(run.game_seconds).bind(run.ended).bind(now);
    // ranked is made an int64 because a bare bool would be ambiguous between the integer and
    // double overloads of bind.
    inserted.bind(std::int64_t{ranked}).bind(run.daily).bind(run.note).bind(identity_of(run)).bind(run.marks);
    // day and week come from the time of submission, not from run.daily.
    std::int64_t day = board_queries::day_of(now);
    inserted.bind(day).bind(board_queries::week_of(day));
    if (!inserted.next()) return std::nullopt;
    std::int64_t id = inserted.integer(0);
    inserted.run();
    return id;
  }

  Pool<Connection> pool_;
  // Guards group_, writing_ and the done flag of each Pending.
  std::mutex group_lock_;
  std::condition_variable group_written_;
  std::vector<Pending*> group_;  // runs waiting for the next commit
  bool writing_ = false;         // a commit is under way
};

}  // namespace

std::unique_ptr<Store> open_store(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace store::sqlite
