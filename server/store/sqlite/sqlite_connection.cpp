#include "server/store/sqlite/sqlite_connection.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace store::sqlite {

namespace {
// Several servers (or threads) write one file: a writer waits this long for
// another's commit before giving up.
constexpr int busy_wait_ms = 10000;

[[noreturn]] void throw_error(sqlite3* db, const std::string& what) {
  throw std::runtime_error("sqlite store: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
// SQLite counts every allocation under one lock shared by all connections;
// with a prover thread per connection keeping runs, that lock is where they
// queue. The board never reads those counts. It can be turned off only
// before SQLite starts, so it is done once, before the first connection.
void skip_memory_counts() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

Cursor::~Cursor() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void Cursor::check_bind(int result) {
  if (result != SQLITE_OK) throw_error(db_, "binding a value");
  ++next_parameter_;
}

Cursor& Cursor::bind(std::int64_t value) {
  check_bind(sqlite3_bind_int64(statement_, next_parameter_, value));
  return *this;
}

Cursor& Cursor::bind(double value) {
  check_bind(sqlite3_bind_double(statement_, next_parameter_, value));
  return *this;
}

Cursor& Cursor::bind(std::string_view text) {
  check_bind(sqlite3_bind_text64(statement_, next_parameter_, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Cursor& Cursor::bind(const std::optional<std::int64_t>& value) {
  if (value) return bind(*value);
  check_bind(sqlite3_bind_null(statement_, next_parameter_));
  return *this;
}

Cursor& Cursor::bind_blob(std::string_view bytes) {
  // An empty recording is still a blob, never NULL.
  check_bind(bytes.empty()
                 ? sqlite3_bind_zeroblob(statement_, next_parameter_, 0)
                 : sqlite3_bind_blob64(statement_, next_parameter_, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  return *this;
}

bool Cursor::next() {
  int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw_error(db_, sqlite3_sql(statement_));
}

void Cursor::run() {
  while (next()) {
  }
}

std::int64_t Cursor::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Cursor::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string Cursor::text(int column) const {
  auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : std::string();
}

std::string Cursor::blob(int column) const {
  auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : std::string();
}

std::optional<std::int64_t> Cursor::maybe_integer(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

Connection::Connection(const std::string& path) : path_(path) {
  skip_memory_counts();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite's own words do not say why the system refused the file.
    if (const int system = db_ ? sqlite3_system_errno(db_) : 0)
      message += " (" + std::string(std::strerror(system)) + ")";
    sqlite3_close(db_);
    throw std::runtime_error("sqlite store: cannot open " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busy_wait_ms);
  try {
    use_write_ahead_log();
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
  } catch (...) {
    close();
    throw;
  }
}

Connection::~Connection() { close(); }

// A new file is switched to WAL by whichever connection comes first. The
// switch needs the file to itself, and SQLite answers "busy" at once, without
// waiting, to a connection that would deadlock with another's transaction:
// so it backs off and tries again, up to the usual wait.
void Connection::use_write_ahead_log() {
  using namespace std::chrono;
  auto give_up = steady_clock::now() + milliseconds(busy_wait_ms);
  for (;;) {
    try {
      auto mode = query("PRAGMA journal_mode=WAL");
      if (!mode.next() || mode.text(0) != "wal") fail("cannot use write-ahead logging");
      return;
    } catch (const std::runtime_error&) {
      if ((sqlite3_errcode(db_) & 0xff) != SQLITE_BUSY || steady_clock::now() > give_up) throw;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
}

void Connection::close() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

Cursor Connection::query(const char* sql) {
  auto found = statements_.find(std::string_view(sql));
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail(std::string("preparing ") + sql);
    found = statements_.emplace(sql, statement).first;
  }
  return Cursor(db_, found->second);
}

void Connection::fail(const std::string& what) const { throw_error(db_, path_ + ": " + what); }

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (ended_) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (const std::runtime_error&) {
    // SQLite rolled it back itself; the error that ended the work is the one to tell.
  }
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  ended_ = true;
}

}  // namespace store::sqlite

namespace store::sqlite {

Snapshot::~Snapshot() {
  try {
    connection_.exec("COMMIT");
  } catch (const std::runtime_error&) {
    // A read keeps nothing; a connection left in a transaction is dropped by the pool.
  }
}

}  // namespace store::sqlite
