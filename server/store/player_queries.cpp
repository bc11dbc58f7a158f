// A player's page: their bests, their runs and their daily results.
#include <algorithm>

#include "server/store/board_queries.h"
#include "server/store/statement.h"

namespace store::board_queries {

// Asks bests once for each of three pairs of board and span. The daily span has a row per daily
// day, so the LIMIT picks the highest over all days: with 700 on one and 900 on another, the 900.
// A player with no best from shown_from up gets nullopt.
PlayerBests bests_of(Reader& reader, std::int64_t player_id) {
  auto best = [&](Board board, Span span) {
    Statement statement = page_of([&](Statement& ids) {
      ids.sql("SELECT run_id AS id FROM bests WHERE player_id = ").value(player_id);
      ids.sql(" AND board = ").value(std::string(to_text(board))).sql(" AND span = ").value(std::int64_t{span});
      ids.sql(" AND score >= ").value(std::int64_t{shown_from});
      ids.sql(" ORDER BY score DESC, submitted, run_id LIMIT 1");
    });
    auto runs = read_runs(reader, statement);
    return runs.empty() ? std::nullopt : std::optional<Run>(runs.front());
  };
  return {best(Board::recorded, all_time), best(Board::witnessed, all_time), best(Board::witnessed, daily_span)};
}

// Unranked runs are listed too, as nothing here filters on ranked. The order is given twice: the
// inner one decides which runs make the page, the outer one the order they are read in, which SQL
// does not carry over from a subquery.
std::vector<Run> runs_of(Reader& reader, std::int64_t player_id, std::int64_t offset, int limit) {
  return read_runs(reader, page_of(
                               [&](Statement& ids) {
                                 ids.sql("SELECT id FROM runs WHERE player_id = ").value(player_id);
                                 ids.sql(" AND score >= ").value(std::int64_t{shown_from});
                                 ids.sql(" ORDER BY submitted DESC, id DESC LIMIT ").value(clamped(limit));
                                 ids.sql(" OFFSET ").value(std::max<std::int64_t>(offset, 0));
                               },
                               " ORDER BY r.submitted DESC, r.id DESC"));
}

// The place is 1 plus both counts. On a day with 900, 800, 800 and 700, the later 800 is 1 + 1 + 1
// = 3.
std::vector<DailyResult> dailies_of(Reader& reader, std::int64_t player_id, Board board, std::int64_t offset,
                                    int limit) {
  Statement statement;
  // Two counts, each one range of bests_in_board_order: the day's players
  // above, and those at the same score before.
  statement.sql("SELECT " RUN_COLUMNS ", b.bucket, 1 + (SELECT count(*) FROM bests o WHERE o.board = b.board");
  statement.sql(" AND o.span = 3 AND o.bucket = b.bucket AND o.score > b.score) + (SELECT count(*) FROM bests o");
  statement.sql(" WHERE o.board = b.board AND o.span = 3 AND o.bucket = b.bucket AND o.score = b.score");
  statement.sql(" AND (o.submitted, o.run_id) < (b.submitted, b.run_id)) FROM (SELECT * FROM bests");
  statement.sql(" WHERE player_id = ").value(player_id).sql(" AND board = ").value(std::string(to_text(board)));
  statement.sql(" AND span = 3 AND score >= ").value(std::int64_t{shown_from});
  // The limit is inside the subquery, so places are counted for the page's days alone.
  statement.sql(" ORDER BY bucket DESC LIMIT ").value(clamped(limit));
  statement.sql(" OFFSET ").value(std::max<std::int64_t>(offset, 0));
  statement.sql(") b JOIN runs r ON r.id = b.run_id JOIN players p ON p.id = r.player_id ORDER BY b.bucket DESC");
  std::vector<DailyResult> results;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) {
    // Columns 13 and 14 are the bucket and the place, right after RUN_COLUMNS; a column added
    // there moves both.
    results.push_back({row.integer(13), read_run(row), row.integer(14)});
  });
  return results;
}

}  // namespace store::board_queries
