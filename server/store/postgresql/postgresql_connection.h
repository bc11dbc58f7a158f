// One libpq connection, lent to one thread at a time by the pool. Each
// statement is prepared on the connection the first time it runs there and
// executed with its parameters apart from its text.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace store::postgresql {

struct Statement {
  const char* name;
  const char* sql;
};
inline constexpr Statement begin_statement{"begin", "BEGIN"};
inline constexpr Statement commit_statement{"commit", "COMMIT"};
inline constexpr Statement begin_snapshot_statement{"begin_snapshot",
                                                    "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"};

// The parameters of one execution, in order: text, except recordings, which
// go as binary so that every byte arrives as it is.
class Params {
 public:
  Params& add(std::int64_t value);
  Params& add(double value);
  Params& add(std::string_view text);
  Params& add(const std::optional<std::int64_t>& value);
  Params& add_bytes(std::string_view bytes);

  int size() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> values() const;
  const int* lengths() const { return lengths_.data(); }
  const int* formats() const { return formats_.data(); }

 private:
  std::vector<std::optional<std::string>> values_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

class Result {
 public:
  explicit Result(PGresult* result) : result_(result, PQclear) {}
  int rows() const { return PQntuples(result_.get()); }
  bool is_null(int row, int column) const { return PQgetisnull(result_.get(), row, column); }
  std::string text(int row, int column) const;
  std::int64_t integer(int row, int column) const;
  std::optional<std::int64_t> maybe_integer(int row, int column) const;
  double real(int row, int column) const;
  bool boolean(int row, int column) const { return text(row, column) == "t"; }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

class Connection {
 public:
  explicit Connection(const std::string& url);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // A statement run once, with no parameters (the schema's), prepared unnamed.
  Result exec(const char* sql);
  Result run(const Statement& statement, const Params& params = {});
  // The same, its rows in binary (for the raw bytes of a recording).
  Result run_binary(const Statement& statement, const Params& params);
  // Ends a failed transaction if it can; the connection is dropped otherwise.
  void roll_back() noexcept;
  bool healthy() const;
  // PostgreSQL closed it (a restart, a failover, an idle timeout).
  bool lost() const { return PQstatus(connection_) != CONNECTION_OK; }
  // How many statements have answered on this connection.
  std::size_t answers() const { return answers_; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  Result execute(const Statement& statement, const Params& params, int result_format);
  Result checked(PGresult* result, const char* what);
  PGconn* connection_;
  std::set<std::string, std::less<>> prepared_;
  std::size_t answers_ = 0;
};

// A transaction on one connection: commit() ends it, and one left without a
// commit, by a return or a throw, is rolled back (or its connection dropped).
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.run(begin_statement); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!ended_) connection_.roll_back();
  }
  void commit() {
    connection_.run(commit_statement);
    ended_ = true;
  }

 private:
  Connection& connection_;
  bool ended_ = false;
};

// A read-only transaction whose statements all see the database as of one
// moment (repeatable read); it ends with the guard.
class Snapshot {
 public:
  explicit Snapshot(Connection& connection) : connection_(connection) { connection_.run(begin_snapshot_statement); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot() { connection_.roll_back(); }

 private:
  Connection& connection_;
};

}  // namespace store::postgresql
