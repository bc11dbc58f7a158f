// The counts and bests kept in step with the ranked runs.
#include "server/store/board_queries.h"
#include "server/store/statement.h"

namespace store::board_queries {

namespace {

// Upserts the run into its three or four buckets. A row gives way only to a higher score, or to
// the same score with an earlier (submitted, run_id). If the best is 500, submitted 1000, run 7,
// then 500 at 2000 changes nothing, while 500 at 1000 by run 5 takes its place.
const Sql& keep_bests(bool daily) {
  static const std::string upsert =
      " ON CONFLICT (board, span, bucket, player_id) DO UPDATE SET run_id = excluded.run_id,"
      " score = excluded.score, submitted = excluded.submitted WHERE excluded.score > bests.score"
      " OR (excluded.score = bests.score AND (excluded.submitted, excluded.run_id) < (bests.submitted, bests.run_id))";
  // $6 is the day and $7 the week, in the order keep_in_step lists its values. $8 is there only in
  // the daily form, so text and values must be chosen by the same flag.
  static const std::string rows =
      "INSERT INTO bests (board, span, bucket, player_id, run_id, score, submitted) VALUES"
      " ($1, 0, 0, $2, $3, $4, $5), ($1, 1, $6, $2, $3, $4, $5), ($1, 2, $7, $2, $3, $4, $5)";
  return sql(daily ? rows + ", ($1, 3, $8, $2, $3, $4, $5)" + upsert : rows + upsert);
}

// Adds one at the run's score in each of its buckets, the first run of a score making the row with
// 1. Unlike the bests, this counts a run again if repeated, so it must run once per run.
const Sql& count_run(bool daily) {
  static const std::string rows =
      "INSERT INTO score_counts (board, span, bucket, score, runs) VALUES ($1, 0, 0, $2, 1), ($1, 1, $3, $2, 1),"
      " ($1, 2, $4, $2, 1)";
  static const std::string upsert =
      " ON CONFLICT (board, span, bucket, score) DO UPDATE SET runs = score_counts.runs + 1";
  return sql(daily ? rows + ", ($1, 3, $5, $2, 1)" + upsert : rows + upsert);
}

}  // namespace

void keep_in_step(Reader& reader, const NewRun& run, std::int64_t id, std::int64_t submitted) {
  std::int64_t day = day_of(submitted);
  std::string board(to_text(run.board));
  std::int64_t week = week_of(day);
  // The daily day comes last so that the placeholders before it keep their numbers with and
  // without it.
  Values bests = run.daily ? Values{board, run.player_id, id, run.score, submitted, day, week, *run.daily}
                           : Values{board, run.player_id, id, run.score, submitted, day, week};
  Values counts = run.daily ? Values{board, run.score, day, week, *run.daily} : Values{board, run.score, day, week};
  // The counts last: their rows are shared by every run of a score, and are
  // held from here to the commit.
  reader.run(keep_bests(run.daily.has_value()), bests);
  reader.run(count_run(run.daily.has_value()), counts);
}

const std::vector<const char*>& fill_from_runs() {
// The bucket of each span as an expression of the run, and what its rows are
// grouped by besides the board.
#define COUNTS(span, bucket, group, where)                                                      \
  "INSERT INTO score_counts (board, span, bucket, score, runs) SELECT board, " span ", " bucket \
  ", score, count(*) FROM runs WHERE ranked = true" where " GROUP BY board" group ", score"
// n = 1 keeps one run for each player in each bucket. BOARD_ORDER has to put first the run that
// keep_bests would have kept, or filled rows would differ from those kept run by run.
#define BESTS(span, bucket, group, where)                                                            \
  "INSERT INTO bests (board, span, bucket, player_id, run_id, score, submitted) SELECT board, " span \
  ", "                                                                                               \
  "bucket, player_id, id, score, submitted FROM (SELECT board, " bucket                              \
  " AS bucket, player_id, id, score,"                                                                \
  " submitted, row_number() OVER (PARTITION BY board" group ", player_id" BOARD_ORDER                \
  ") AS n FROM runs"                                                                                 \
  " WHERE ranked = true" where ") firsts WHERE n = 1"
  // Plain inserts with no conflict clause: a bucket row already there makes its statement fail, so
  // both tables should be empty first. Span 3 leaves out runs with no daily day, which would
  // otherwise be grouped into a null bucket.
  static const std::vector<const char*> statements = {
      COUNTS("0", "0", "", ""),          COUNTS("1", "day", ", day", ""),
      COUNTS("2", "week", ", week", ""), COUNTS("3", "daily", ", daily", " AND daily IS NOT NULL"),
      BESTS("0", "0", "", ""),           BESTS("1", "day", ", day", ""),
      BESTS("2", "week", ", week", ""),  BESTS("3", "daily", ", daily", " AND daily IS NOT NULL"),
  };
#undef COUNTS
#undef BESTS
  return statements;
}

}  // namespace store::board_queries
