/*
 * Answers the board's questions (a page, a count, a player's place, a run's rank) by choosing
 * between two sources. Where bucket_of finds a bucket holding exactly the runs asked for, the
 * answers draw on the per-bucket tables bests and score_counts, with runs read for the rows
 * themselves. Otherwise any_rows builds the set from runs alone. Both ways must agree on order and
 * filters, because the caller cannot tell which one was taken.
 */
#include "server/store/board_queries.h"

#include <limits>

#include "server/names/names.h"
#include "server/store/statement.h"

namespace store::board_queries {

namespace {

// C++ division rounds toward zero, so one is taken off where the signs differ and something
// remains: -1 / 7 gives 0, and this gives -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Names one slice of the board twice over: span and key find its rows in bests and score_counts,
// column and key find the same runs in the runs table.
struct Bucket {
  Span span;
  std::int64_t key;
  const char* column;  // of runs; nullptr for all time
};

// Read backwards along runs_by_submitted, so that every plan (PostgreSQL's
// generic ones too) takes one row from an index.
bool ranked_runs_from(Reader& reader, Board board, std::int64_t from_ms) {
  Statement latest;
  latest.sql("SELECT submitted FROM runs WHERE board = ").value(std::string(to_text(board)));
  latest.sql(" AND ranked = true ORDER BY submitted DESC LIMIT 1");
  std::optional<std::int64_t> last;
  reader.read(latest.prepared(), latest.values(), [&](const Row& row) { last = row.integer(0); });
  // A board without ranked runs leaves last empty and counts as having none from that time on.
  return last && *last >= from_ms;
}

// The bucket that holds exactly the query's runs, if one does.
std::optional<Bucket> bucket_of(Reader& reader, const Query& query) {
  if (query.daily) {
    // A daily bucket holds all of that daily's runs, so a start time on top of it has no bucket
    // that fits.
    if (query.since > 0) return std::nullopt;
    return Bucket{daily_span, *query.daily, "daily"};
  }
  if (query.since <= 0) return Bucket{all_time, 0, nullptr};
  // Buckets begin at midnight UTC. A start at any other moment would cut one in two, so the runs
  // themselves are read.
  if (query.since % day_ms != 0) return std::nullopt;
  std::int64_t day = query.since / day_ms;
  // Week w begins on day 7w - 3. Day 4 (Monday, 5 January 1970) is in week 1, and 7 - 3 = 4
  // matches; day 5 is in week 1 too but does not match.
  bool monday = week_of(day) * 7 - 3 == day;
  std::int64_t end = (day + (monday ? 7 : 1)) * day_ms;
  // The query has no upper end but a bucket does. They hold the same runs only while no ranked run
  // was sent at or after the bucket's end, so a start several days back usually falls through to
  // the runs.
  if (ranked_runs_from(reader, query.board, end)) return std::nullopt;
  if (monday) return Bucket{week_span, week_of(day), "week"};
  return Bucket{day_span, day, "day"};
}

void where_bucket(Statement& statement, const Query& query, const Bucket& bucket) {
  statement.sql("board = ").value(std::string(to_text(query.board)));
  statement.sql(" AND span = ").value(std::int64_t{bucket.span}).sql(" AND bucket = ").value(bucket.key);
}

// runs: the bucket's ranked runs.
void where_runs_in(Statement& statement, const Query& query, const Bucket& bucket) {
  statement.sql("board = ").value(std::string(to_text(query.board))).sql(" AND ranked = true");
  if (bucket.column) statement.sql(" AND ").sql(bucket.column).sql(" = ").value(bucket.key);
}

// Any query, read from the runs: (id, player_id, score, submitted) of its rows, unordered.
void any_rows(Statement& statement, const Query& query, bool ranked, bool best) {
  // With best, each player's rows are numbered in board order and only the first is kept. The
  // bracket opened here is closed at the end, after the filters, so these act before the
  // numbering.
  statement.sql(best ? "SELECT id, player_id, score, submitted FROM (SELECT id, player_id, score, submitted,"
                       " row_number() OVER (PARTITION BY player_id" BOARD_ORDER ") AS n FROM runs WHERE "
                     : "SELECT id, player_id, score, submitted FROM runs WHERE ");
  statement.sql("board = ").value(std::string(to_text(query.board)));
  statement.sql(ranked ? " AND ranked = true" : " AND ranked = false");
  if (query.daily) statement.sql(" AND daily = ").value(*query.daily);
  if (query.since > 0) statement.sql(" AND submitted >= ").value(query.since);
  statement.sql(" AND score >= ").value(query.min_score);
  if (best) statement.sql(") firsts WHERE n = 1");
}

// Where the page starts among the bucket's runs: the score its first row
// has at most, and how many rows of that score and below come before it,
// found from the counts per score rather than by stepping over the runs.
std::pair<std::int64_t, std::int64_t> start_of(Reader& reader, const Query& query, const Bucket& bucket) {
  constexpr std::int64_t near = 500;  // stepping over this many is as quick as reading the counts
  // The largest possible score as the bound leaves nothing out, so the plain offset applies.
  if (query.offset <= near) return {std::numeric_limits<std::int64_t>::max(), query.offset};
  Statement counts;
  counts.sql("SELECT score, runs FROM score_counts WHERE ");
  where_bucket(counts, query, bucket);
  counts.sql(" AND score >= ").value(query.min_score).sql(" ORDER BY score DESC");
  std::int64_t above = 0, top = std::numeric_limits<std::int64_t>::min();
  bool found = false;
  reader.read(counts.prepared(), counts.values(), [&](const Row& row) {
    if (found) return;
    std::int64_t runs = row.integer(1);
    // With 300 runs at 90 and 400 at 80, offset 600 passes the 90s (above = 300) and stops at 80,
    // since 300 + 400 > 600. The page then starts 300 rows into the runs of 80 and below.
    if (above + runs > query.offset) {
      top = row.integer(0);
      found = true;
    } else {
      above += runs;
    }
  });
  // The offset lies past the last run. The smallest possible score marks this, and bucket_page
  // answers it with an empty page.
  if (!found) return {std::numeric_limits<std::int64_t>::min(), 0};
  return {top, query.offset - above};
}

std::vector<Run> bucket_page(Reader& reader, const Query& query, const Bucket& bucket) {
  // This branch pages over bests directly with the plain offset; start_of counts every run of a
  // player, so its result would not fit here.
  if (query.best_per_player) {
    return read_runs(reader, page_of([&](Statement& ids) {
                       ids.sql("SELECT run_id AS id FROM bests WHERE ");
                       where_bucket(ids, query, bucket);
                       ids.sql(" AND score >= ").value(query.min_score);
                       ids.sql(" ORDER BY score DESC, submitted, run_id LIMIT ").value(clamped(query.limit));
                       ids.sql(" OFFSET ").value(query.offset);
                     }));
  }
  auto [top, skip] = start_of(reader, query, bucket);
  if (top == std::numeric_limits<std::int64_t>::min()) return {};
  return read_runs(reader, page_of([&](Statement& ids) {
                     ids.sql("SELECT id FROM runs WHERE ");
                     where_runs_in(ids, query, bucket);
                     ids.sql(" AND score >= ").value(query.min_score).sql(" AND score <= ").value(top);
                     ids.sql(BOARD_ORDER " LIMIT ").value(clamped(query.limit)).sql(" OFFSET ").value(skip);
                   }));
}

std::vector<Run> any_page(Reader& reader, const Query& query, bool ranked) {
  // Best per player applies to ranked lists only; a list of unranked runs shows each of them.
  bool best = ranked && query.best_per_player;
  return read_runs(reader, page_of([&](Statement& ids) {
                     ids.sql("SELECT id FROM (");
                     any_rows(ids, query, ranked, best);
                     ids.sql(") shown" BOARD_ORDER " LIMIT ").value(clamped(query.limit));
                     ids.sql(" OFFSET ").value(query.offset);
                   }));
}

struct Best {
  std::int64_t score, submitted, run_id;
};

std::optional<Best> best_in(Reader& reader, const Query& query, const Bucket& bucket, std::int64_t player_id) {
  Statement statement;
  statement.sql("SELECT score, submitted, run_id FROM bests WHERE ");
  where_bucket(statement, query, bucket);
  statement.sql(" AND player_id = ").value(player_id);
  std::optional<Best> best;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) {
    best = Best{row.integer(0), row.integer(1), row.integer(2)};
  });
  return best;
}

std::optional<std::int64_t> bucket_place(Reader& reader, const Query& query, const Bucket& bucket,
                                         std::int64_t player_id) {
  auto best = best_in(reader, query, bucket, player_id);
  // A player whose best falls below the least score shown has no place, just like one with no row
  // in the bucket.
  if (!best || best->score < query.min_score) return std::nullopt;
  Statement place;
  // A place is the number of rows ahead, so the first row is 0. Rows with a higher score are
  // counted first, then those of equal score that were sent earlier, or at the same moment with a
  // lower id.
  if (query.best_per_player) {
    place.sql("SELECT (SELECT count(*) FROM bests WHERE ");
    where_bucket(place, query, bucket);
    place.sql(" AND score > ").value(best->score).sql(") + (SELECT count(*) FROM bests WHERE ");
    where_bucket(place, query, bucket);
    place.sql(" AND score = ").value(best->score).sql(" AND (submitted, run_id) < (").value(best->submitted);
    place.sql(", ").value(best->run_id).sql("))");
  } else {
    // When every run is listed, the higher scores are summed from the counts and only the ties are
    // read from runs. With 2 runs at 90, 3 at 85 and one earlier run at the player's 80, the place
    // is 2 + 3 + 1 = 6, the seventh row.
    place.sql("SELECT (SELECT coalesce(sum(runs), 0) FROM score_counts WHERE ");
    where_bucket(place, query, bucket);
    place.sql(" AND score > ").value(best->score).sql(") + (SELECT count(*) FROM runs WHERE ");
    where_runs_in(place, query, bucket);
    place.sql(" AND score = ").value(best->score).sql(" AND (submitted, id) < (").value(best->submitted);
    place.sql(", ").value(best->run_id).sql("))");
  }
  return read_number(reader, place);
}

std::optional<std::int64_t> any_place(Reader& reader, const Query& query, std::int64_t player_id) {
  Statement place;
  // row_number() starts at 1; taking one off makes this agree with bucket_place. A player may have
  // several rows when all runs are listed, so the lowest place is the one returned.
  place.sql("SELECT place FROM (SELECT player_id, row_number() OVER (" BOARD_ORDER ") - 1 AS place FROM (");
  any_rows(place, query, true, query.best_per_player);
  place.sql(") shown) placed WHERE player_id = ").value(player_id).sql(" ORDER BY place LIMIT 1");
  std::optional<std::int64_t> found;
  reader.read(place.prepared(), place.values(), [&](const Row& row) { found = row.integer(0); });
  return found;
}

}  // namespace

std::int64_t day_of(std::int64_t unix_ms) { return floor_div(unix_ms, day_ms); }

// Day 0 was a Thursday, and adding 3 moves the week's edge to Monday: days -3 to 3 make week 0,
// and day 4 opens week 1.
std::int64_t week_of(std::int64_t day) { return floor_div(day + 3, 7); }

std::optional<Run> run(Reader& reader, std::int64_t id) {
  Statement statement;
  statement.sql("SELECT " RUN_COLUMNS " FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = ").value(id);
  auto runs = read_runs(reader, statement);
  if (runs.empty()) return std::nullopt;
  return runs.front();
}

std::optional<Player> player_by_name(Reader& reader, const std::string& name) {
  auto checked = names::check(name);
  if (!checked.fault.empty()) return std::nullopt;
  Statement statement;
  statement.sql("SELECT id, name FROM players WHERE name = ").value(checked.name);
  statement.sql(" OR name_key = ").value(names::key(checked.name));
  // Both a name and a key may match, on different players; the exact name wins, then the lowest
  // id. $1 is the first value bound above, so a value added before it would shift what this
  // compares.
  statement.sql(" ORDER BY CASE WHEN name = $1 THEN 0 ELSE 1 END, id LIMIT 1");
  std::optional<Player> found;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) {
    found = Player{row.integer(0), row.text(1)};
  });
  return found;
}

std::vector<Run> page(Reader& reader, const Query& query, bool ranked) {
  if (ranked) {
    // Only ranked lists may take this path, as the bucket queries read ranked runs alone.
    if (auto bucket = bucket_of(reader, query)) return bucket_page(reader, query, *bucket);
  }
  return any_page(reader, query, ranked);
}

std::int64_t count(Reader& reader, const Query& query) {
  Statement statement;
  if (auto bucket = bucket_of(reader, query)) {
    // sum() over no rows is null, hence the coalesce to 0; count(*) needs none.
    statement.sql(query.best_per_player ? "SELECT count(*) FROM bests WHERE "
                                        : "SELECT coalesce(sum(runs), 0) FROM score_counts WHERE ");
    where_bucket(statement, query, *bucket);
    statement.sql(" AND score >= ").value(query.min_score);
  } else {
    statement.sql("SELECT count(*) FROM (");
    any_rows(statement, query, true, query.best_per_player);
    statement.sql(") shown");
  }
  return read_number(reader, statement);
}

std::optional<std::int64_t> place_of(Reader& reader, const Query& query, std::int64_t player_id) {
  if (auto bucket = bucket_of(reader, query)) return bucket_place(reader, query, *bucket, player_id);
  return any_place(reader, query, player_id);
}

// The runs at higher scores, from the counts per score, and the ranked runs
// at its score that came before it: all of them less those from it on, which
// are few for the recent runs whose rank is asked most.
std::int64_t rank(Reader& reader, const Run& run) {
  // Ranks start at 1. With 10 runs at higher scores, 4 at this score and 2 of those from this run
  // on (itself included), the rank is 1 + 10 + 4 - 2 = 13. $1 and $2 reuse the board and the
  // score, which must therefore stay the first two values bound.
  Statement place;
  std::string board(to_text(run.board));
  place.sql("SELECT 1 + coalesce((SELECT sum(runs) FROM score_counts WHERE board = ").value(board);
  place.sql(" AND span = 0 AND bucket = 0 AND score > ").value(run.score);
  place.sql("), 0) + coalesce((SELECT runs FROM score_counts WHERE board = $1 AND span = 0 AND bucket = 0");
  place.sql(" AND score = $2), 0) - (SELECT count(*) FROM runs WHERE board = $1 AND ranked = true AND score = $2");
  place.sql(" AND (submitted, id) >= (").value(run.submitted).sql(", ").value(run.id).sql("))");
  return read_number(reader, place);
}

}  // namespace store::board_queries
