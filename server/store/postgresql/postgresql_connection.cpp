/*
 * Turns typed values into libpq parameters, sends statements and turns the rows back into C++
 * values. Params gathers the values, execute hands them to libpq, and checked makes each answer
 * either a Result that owns it or an exception. Integers and reals travel as text both ways,
 * through number_text and parse. The connection also remembers which names it has prepared and how
 * many answers succeeded, which callers use to judge a lost connection.
 */
#include "server/store/postgresql/postgresql_connection.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace store::postgresql {

namespace {
const Statement roll_back_statement{"roll_back", "ROLLBACK"};

// 32 characters hold the longest outcome, 20 for the lowest 64-bit integer and 24 for a double, so
// to_chars cannot run out of room.
std::string number_text(auto value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;  // shortest text that reads back exact
  return std::string(buffer, end);
}

template <class Number>
Number parse(const std::string& text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12a" stops at the "a" and throws, and so does the empty
  // text that a NULL column gives.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("postgresql store: unexpected value \"" + text + "\"");
  }
  return value;
}
}  // namespace

Params& Params::add(std::int64_t value) { return add(std::string_view(number_text(value))); }

Params& Params::add(double value) { return add(std::string_view(number_text(value))); }

Params& Params::add(std::string_view text) {
  values_.emplace_back(std::string(text));
  // libpq ignores the length of a text parameter and reads to its terminating zero; the entry
  // keeps the three arrays in step.
  lengths_.push_back(0);
  formats_.push_back(0);
  return *this;
}

Params& Params::add(const std::optional<std::int64_t>& value) {
  if (value) return add(*value);
  // Becomes a null pointer in values(), which libpq sends as SQL NULL.
  values_.emplace_back(std::nullopt);
  lengths_.push_back(0);
  formats_.push_back(0);
  return *this;
}

Params& Params::add_bytes(std::string_view bytes) {
  values_.emplace_back(std::string(bytes));
  lengths_.push_back(static_cast<int>(bytes.size()));
  formats_.push_back(1);
  return *this;
}

// The pointers reach into values_, so they hold only until the next add or the end of this Params.
std::vector<const char*> Params::values() const {
  std::vector<const char*> pointers;
  for (const auto& value : values_) pointers.push_back(value ? value->c_str() : nullptr);
  return pointers;
}

std::string Result::text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

std::int64_t Result::integer(int row, int column) const { return parse<std::int64_t>(text(row, column)); }

std::optional<std::int64_t> Result::maybe_integer(int row, int column) const {
  if (is_null(row, column)) return std::nullopt;
  return integer(row, column);
}

double Result::real(int row, int column) const { return parse<double>(text(row, column)); }

Connection::Connection(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
  if (PQstatus(connection_) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
    // A failed connection must be finished too, and the destructor does not run when the
    // constructor throws.
    PQfinish(connection_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw std::runtime_error("postgresql store: cannot connect: " + message);
  }
  // Notices ("already exists, skipping") are no news to the server's log.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() { PQfinish(connection_); }

// Takes ownership of the result, which may be null: libpq reports that as a fatal error, and the
// message then comes from the connection.
Result Connection::checked(PGresult* result, const char* what) {
  auto status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    // Preparing counts as well, so a statement's first run adds two and later runs add one.
    ++answers_;
    return Result(result);
  }
  std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
  PQclear(result);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  throw std::runtime_error(std::string("postgresql store: ") + what + ": " + message);
}

Result Connection::exec(const char* sql) {
  checked(PQprepare(connection_, "", sql, 0, nullptr), sql);
  return checked(PQexecPrepared(connection_, "", 0, nullptr, nullptr, nullptr, 0), sql);
}

Result Connection::execute(const Statement& statement, const Params& params, int result_format) {
  // Only the name is looked up: two statements sharing a name on one connection would both run the
  // first one's SQL.
  if (!prepared_.contains(std::string_view(statement.name))) {
    checked(PQprepare(connection_, statement.name, statement.sql, 0, nullptr), statement.sql);
    // Noted only after success, so a failed prepare is tried again next time.
    prepared_.emplace(statement.name);
  }
  auto values = params.values();
  return checked(PQexecPrepared(connection_, statement.name, params.size(), values.data(), params.lengths(),
                                params.formats(), result_format),
                 statement.sql);
}

Result Connection::run(const Statement& statement, const Params& params) { return execute(statement, params, 0); }

Result Connection::run_binary(const Statement& statement, const Params& params) {
  return execute(statement, params, 1);
}

void Connection::roll_back() noexcept {
  if (PQstatus(connection_) != CONNECTION_OK) return;
  try {
    run(roll_back_statement);
  } catch (...) {
    // The connection is then no longer idle, and the pool drops it.
  }
}

bool Connection::healthy() const {
  // A connection still inside a transaction, open or failed, does not count as healthy.
  return PQstatus(connection_) == CONNECTION_OK && PQtransactionStatus(connection_) == PQTRANS_IDLE;
}

void Connection::fail(const std::string& what) const { throw std::runtime_error("postgresql store: " + what); }

}  // namespace store::postgresql
