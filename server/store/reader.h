// What the board's queries need of an engine: run one statement with its
// values and read its rows. The queries themselves (board_queries.cpp) are
// written once, in SQL both engines speak, with PostgreSQL's $n parameters
// (SQLite is given them as ?n).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace store {

// One statement's text, made once and kept for the life of the process, with
// a name unique to that text (PostgreSQL prepares it by that name).
struct Sql {
  std::string name;
  std::string text;         // $1, $2, ...
  std::string sqlite_text;  // ?1, ?2, ...
};
// The statement of that text, made the first time it is asked for.
const Sql& sql(const std::string& text);

class Row {
 public:
  virtual ~Row() = default;
  virtual std::int64_t integer(int column) const = 0;
  virtual std::optional<std::int64_t> maybe_integer(int column) const = 0;
  virtual double real(int column) const = 0;
  virtual std::string text(int column) const = 0;
  virtual bool boolean(int column) const = 0;
};

using Value = std::variant<std::int64_t, std::string>;
using Values = std::vector<Value>;

class Reader {
 public:
  virtual ~Reader() = default;
  // Runs the statement; each of its rows is handed to each, in order.
  virtual void read(const Sql& statement, const Values& values, const std::function<void(const Row&)>& each) = 0;
  void run(const Sql& statement, const Values& values) {
    read(statement, values, [](const Row&) {});
  }
};

}  // namespace store
