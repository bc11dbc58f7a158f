/*
 * Runs built statements through a Reader to get runs or a single number, and wraps a select of ids
 * into a full page query.
 */
#include "server/store/statement.h"

#include "server/store/rows.h"

namespace store::board_queries {

// Takes 13 columns, starting at at, in the order of RUN_COLUMNS; the two must change together.
Run read_run(const Row& row, int at) {
  return Run{row.integer(at),           row.text(at + 1),     stored_board(row.text(at + 2)),
             row.integer(at + 3),       row.integer(at + 4),  row.integer(at + 5),
             row.real(at + 6),          row.text(at + 7),     row.integer(at + 8),
             row.maybe_integer(at + 9), row.boolean(at + 10), row.text(at + 11),
             row.text(at + 12)};
}

std::vector<Run> read_runs(Reader& reader, const Statement& statement) {
  std::vector<Run> runs;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) { runs.push_back(read_run(row)); });
  return runs;
}

std::int64_t read_number(Reader& reader, const Statement& statement) {
  std::int64_t number = 0;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) { number = row.integer(0); });
  return number;
}

Statement page_of(const std::function<void(Statement&)>& ids, const char* order) {
  Statement statement;
  statement.sql("SELECT " RUN_COLUMNS " FROM (");
  // The inner select joins the same statement, so its values are numbered in place; it must yield
  // a column named id. The order is given again after it because a join need not keep it.
  ids(statement);
  statement.sql(") page JOIN runs r ON r.id = page.id JOIN players p ON p.id = r.player_id").sql(order);
  return statement;
}

}  // namespace store::board_queries
