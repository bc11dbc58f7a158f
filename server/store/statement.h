// What the shared queries (board_queries.h) are built from: statements made
// in pieces, the run's columns, and the reading of their rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/reader.h"
#include "server/store/store.h"

namespace store::board_queries {

constexpr std::int64_t day_ms = 86'400'000;
constexpr int shown_from = 1;  // the least score a player's page shows

// The buckets a ranked run belongs to (board_queries.h).
enum Span : std::int64_t { all_time = 0, day_span = 1, week_span = 2, daily_span = 3 };

// A statement built in pieces, its values numbered $1, $2, ... as they come.
class Statement {
 public:
  Statement& sql(std::string_view text) {
    text_ += text;
    return *this;
  }
  Statement& value(Value value) {
    values_.push_back(std::move(value));
    text_ += "$" + std::to_string(values_.size());
    return *this;
  }
  const Sql& prepared() const { return store::sql(text_); }
  const Values& values() const { return values_; }

 private:
  std::string text_;
  Values values_;
};

#define RUN_COLUMNS                                                                                        \
  "r.id, p.name, r.board, r.score, r.level, r.food_eaten, r.game_seconds, r.ended, r.submitted, r.daily, " \
  "r.ranked, r.note, r.marks"
#define BOARD_ORDER " ORDER BY score DESC, submitted, id"

Run read_run(const Row& row, int at = 0);
std::vector<Run> read_runs(Reader& reader, const Statement& statement);
// The first column of the last row (a count); 0 when there is none.
std::int64_t read_number(Reader& reader, const Statement& statement);
// The rows of the page, whose ids the inner statement gives in the board's
// order: the skipped rows are read from an index alone, and only the page's
// are joined to their runs and players.
Statement page_of(const std::function<void(Statement&)>& ids,
                  const char* order = " ORDER BY r.score DESC, r.submitted, r.id");
// A page's limit as the store takes it: 1 to max_limit.
inline std::int64_t clamped(int limit) { return std::clamp(limit, 1, max_limit); }

}  // namespace store::board_queries
