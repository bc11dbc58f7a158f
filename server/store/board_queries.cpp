#include "server/store/board_queries.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "server/names/names.h"
#include "server/store/rows.h"

namespace store {

const Sql& sql(const std::string& text) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Sql>, std::less<>> made;
  std::lock_guard lock(mutex);
  auto found = made.find(text);
  if (found != made.end()) return *found->second;
  std::string sqlite_text = text;
  for (char& c : sqlite_text) {
    if (c == '$') c = '?';
  }
  auto statement = std::make_unique<Sql>(Sql{"shared" + std::to_string(made.size()), text, sqlite_text});
  return *made.emplace(text, std::move(statement)).first->second;
}

namespace board_queries {

namespace {

constexpr std::int64_t day_ms = 86'400'000;
constexpr int shown_from = 1;  // the least score a player's page shows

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

Run read_run(const Row& row, int at = 0) {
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

// The rows of the page, whose ids the inner statement gives in the board's
// order: the skipped rows are read from an index alone, and only the page's
// are joined to their runs and players.
Statement page_of(const std::function<void(Statement&)>& ids,
                  const char* order = " ORDER BY r.score DESC, r.submitted, r.id") {
  Statement statement;
  statement.sql("SELECT " RUN_COLUMNS " FROM (");
  ids(statement);
  statement.sql(") page JOIN runs r ON r.id = page.id JOIN players p ON p.id = r.player_id").sql(order);
  return statement;
}

std::int64_t clamped(int limit) { return std::clamp(limit, 1, max_limit); }

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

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
  return last && *last >= from_ms;
}

// The bucket that holds exactly the query's runs, if one does.
std::optional<Bucket> bucket_of(Reader& reader, const Query& query) {
  if (query.daily) {
    if (query.since > 0) return std::nullopt;
    return Bucket{daily_span, *query.daily, "daily"};
  }
  if (query.since <= 0) return Bucket{all_time, 0, nullptr};
  if (query.since % day_ms != 0) return std::nullopt;
  std::int64_t day = query.since / day_ms;
  bool monday = week_of(day) * 7 - 3 == day;
  std::int64_t end = (day + (monday ? 7 : 1)) * day_ms;
  if (ranked_runs_from(reader, query.board, end)) return std::nullopt;
  if (monday) return Bucket{week_span, week_of(day), "week"};
  return Bucket{day_span, day, "day"};
}

void where_bucket(Statement& statement, const Query& query, const Bucket& bucket, const char* table_board = "board") {
  statement.sql(table_board).sql(" = ").value(std::string(to_text(query.board)));
  statement.sql(" AND span = ").value(std::int64_t{bucket.span}).sql(" AND bucket = ").value(bucket.key);
}

// runs: the bucket's ranked runs.
void where_runs_in(Statement& statement, const Query& query, const Bucket& bucket) {
  statement.sql("board = ").value(std::string(to_text(query.board))).sql(" AND ranked = true");
  if (bucket.column) statement.sql(" AND ").sql(bucket.column).sql(" = ").value(bucket.key);
}

// Any query, read from the runs: (id, player_id, score, submitted) of its rows, unordered.
void any_rows(Statement& statement, const Query& query, bool ranked, bool best) {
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
    if (above + runs > query.offset) {
      top = row.integer(0);
      found = true;
    } else {
      above += runs;
    }
  });
  if (!found) return {std::numeric_limits<std::int64_t>::min(), 0};
  return {top, query.offset - above};
}

std::vector<Run> bucket_page(Reader& reader, const Query& query, const Bucket& bucket) {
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
  if (!best || best->score < query.min_score) return std::nullopt;
  Statement place;
  if (query.best_per_player) {
    place.sql("SELECT (SELECT count(*) FROM bests WHERE ");
    where_bucket(place, query, bucket);
    place.sql(" AND score > ").value(best->score).sql(") + (SELECT count(*) FROM bests WHERE ");
    where_bucket(place, query, bucket);
    place.sql(" AND score = ").value(best->score).sql(" AND (submitted, run_id) < (").value(best->submitted);
    place.sql(", ").value(best->run_id).sql("))");
  } else {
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
  place.sql("SELECT place FROM (SELECT player_id, row_number() OVER (" BOARD_ORDER ") - 1 AS place FROM (");
  any_rows(place, query, true, query.best_per_player);
  place.sql(") shown) placed WHERE player_id = ").value(player_id).sql(" ORDER BY place LIMIT 1");
  std::optional<std::int64_t> found;
  reader.read(place.prepared(), place.values(), [&](const Row& row) { found = row.integer(0); });
  return found;
}

const Sql& keep_bests(bool daily) {
  static const std::string upsert =
      " ON CONFLICT (board, span, bucket, player_id) DO UPDATE SET run_id = excluded.run_id,"
      " score = excluded.score, submitted = excluded.submitted WHERE excluded.score > bests.score"
      " OR (excluded.score = bests.score AND (excluded.submitted, excluded.run_id) < (bests.submitted, bests.run_id))";
  static const std::string rows =
      "INSERT INTO bests (board, span, bucket, player_id, run_id, score, submitted) VALUES"
      " ($1, 0, 0, $2, $3, $4, $5), ($1, 1, $6, $2, $3, $4, $5), ($1, 2, $7, $2, $3, $4, $5)";
  return sql(daily ? rows + ", ($1, 3, $8, $2, $3, $4, $5)" + upsert : rows + upsert);
}

const Sql& count_run(bool daily) {
  static const std::string rows =
      "INSERT INTO score_counts (board, span, bucket, score, runs) VALUES ($1, 0, 0, $2, 1), ($1, 1, $3, $2, 1),"
      " ($1, 2, $4, $2, 1)";
  static const std::string upsert =
      " ON CONFLICT (board, span, bucket, score) DO UPDATE SET runs = score_counts.runs + 1";
  return sql(daily ? rows + ", ($1, 3, $5, $2, 1)" + upsert : rows + upsert);
}

}  // namespace

std::int64_t day_of(std::int64_t unix_ms) { return floor_div(unix_ms, day_ms); }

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
  statement.sql(" ORDER BY CASE WHEN name = $1 THEN 0 ELSE 1 END, id LIMIT 1");
  std::optional<Player> found;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) {
    found = Player{row.integer(0), row.text(1)};
  });
  return found;
}

std::vector<Run> page(Reader& reader, const Query& query, bool ranked) {
  if (ranked) {
    if (auto bucket = bucket_of(reader, query)) return bucket_page(reader, query, *bucket);
  }
  return any_page(reader, query, ranked);
}

std::int64_t count(Reader& reader, const Query& query) {
  Statement statement;
  if (auto bucket = bucket_of(reader, query)) {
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
  Statement place;
  std::string board(to_text(run.board));
  place.sql("SELECT 1 + coalesce((SELECT sum(runs) FROM score_counts WHERE board = ").value(board);
  place.sql(" AND span = 0 AND bucket = 0 AND score > ").value(run.score);
  place.sql("), 0) + coalesce((SELECT runs FROM score_counts WHERE board = $1 AND span = 0 AND bucket = 0");
  place.sql(" AND score = $2), 0) - (SELECT count(*) FROM runs WHERE board = $1 AND ranked = true AND score = $2");
  place.sql(" AND (submitted, id) >= (").value(run.submitted).sql(", ").value(run.id).sql("))");
  return read_number(reader, place);
}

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

std::vector<DailyResult> dailies_of(Reader& reader, std::int64_t player_id, Board board, std::int64_t offset,
                                    int limit) {
  Statement statement;
  statement.sql("SELECT " RUN_COLUMNS ", b.bucket, 1 + (SELECT count(*) FROM bests o WHERE o.board = b.board");
  statement.sql(" AND o.span = 3 AND o.bucket = b.bucket AND (o.score > b.score OR (o.score = b.score");
  statement.sql(" AND (o.submitted, o.run_id) < (b.submitted, b.run_id)))) FROM (SELECT * FROM bests");
  statement.sql(" WHERE player_id = ").value(player_id).sql(" AND board = ").value(std::string(to_text(board)));
  statement.sql(" AND span = 3 AND score >= ").value(std::int64_t{shown_from});
  statement.sql(" ORDER BY bucket DESC LIMIT ").value(clamped(limit));
  statement.sql(" OFFSET ").value(std::max<std::int64_t>(offset, 0));
  statement.sql(") b JOIN runs r ON r.id = b.run_id JOIN players p ON p.id = r.player_id ORDER BY b.bucket DESC");
  std::vector<DailyResult> results;
  reader.read(statement.prepared(), statement.values(), [&](const Row& row) {
    results.push_back({row.integer(13), read_run(row), row.integer(14)});
  });
  return results;
}

void keep_in_step(Reader& reader, const NewRun& run, std::int64_t id, std::int64_t submitted) {
  std::int64_t day = day_of(submitted);
  std::string board(to_text(run.board));
  Values bests{board, run.player_id, id, run.score, submitted, day, week_of(day)};
  Values counts{board, run.score, day, week_of(day)};
  if (run.daily) {
    bests.push_back(*run.daily);
    counts.push_back(*run.daily);
  }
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
#define BESTS(span, bucket, group, where)                                                            \
  "INSERT INTO bests (board, span, bucket, player_id, run_id, score, submitted) SELECT board, " span \
  ", "                                                                                               \
  "bucket, player_id, id, score, submitted FROM (SELECT board, " bucket                              \
  " AS bucket, player_id, id, score,"                                                                \
  " submitted, row_number() OVER (PARTITION BY board" group ", player_id" BOARD_ORDER                \
  ") AS n FROM runs"                                                                                 \
  " WHERE ranked = true" where ") firsts WHERE n = 1"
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

}  // namespace board_queries
}  // namespace store
