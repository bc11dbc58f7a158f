// One SQLite connection with its prepared statements, for one thread at a
// time (the pool lends it out). Every statement is prepared once per
// connection and bound by position, never spliced from text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace store::sqlite {

// A prepared statement in use: bound in order, stepped, then reset when the
// cursor ends so that no read stays open.
class Cursor {
 public:
  Cursor(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor();

  Cursor& bind(std::int64_t value);
  Cursor& bind(double value);
  Cursor& bind(std::string_view text);
  Cursor& bind(const std::optional<std::int64_t>& value);
  Cursor& bind_blob(std::string_view bytes);

  // The next row; false when there are no more. Throws on an error.
  bool next();
  // Steps to the end (for statements that return no rows).
  void run();

  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::string blob(int column) const;
  std::optional<std::int64_t> maybe_integer(int column) const;

 private:
  void check_bind(int result);
  sqlite3* db_;
  sqlite3_stmt* statement_;
  int next_parameter_ = 1;
};

class Connection {
 public:
  // Opens (or makes) the file, in WAL mode, committing with a full sync.
  explicit Connection(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  Cursor query(const char* sql);
  void exec(const char* sql) { query(sql).run(); }
  // Not left inside a transaction that could not be ended.
  bool healthy() const { return sqlite3_get_autocommit(db_) != 0; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void use_write_ahead_log();
  void close();
  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

// A write transaction (BEGIN IMMEDIATE: the file's write lock is taken at
// once, so no reader turned writer can deadlock): commit() ends it, and one
// left without a commit, by a return or a throw, is rolled back.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool ended_ = false;
};

// A read transaction: the reads within it see the file as of one moment, and
// it ends with the guard.
class Snapshot {
 public:
  explicit Snapshot(Connection& connection) : connection_(connection) { connection_.exec("BEGIN"); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot();

 private:
  Connection& connection_;
};

}  // namespace store::sqlite
