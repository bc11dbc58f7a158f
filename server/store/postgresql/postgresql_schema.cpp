#include "server/store/postgresql/postgresql_schema.h"

#include <string>
#include <vector>

#include "server/clock.h"
#include "server/store/board_queries.h"
#include "server/store/name_keys.h"
#include "server/store/schema_version.h"

namespace store::postgresql {

namespace {

// migrations[n] takes the schema from version n to n + 1. A step, once
// released, is never edited: a new version gets a new step.
const std::vector<std::vector<const char*>> migrations = {
    {
        "CREATE TABLE players (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE, created BIGINT NOT NULL)",
        "CREATE TABLE runs (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
        " player_id BIGINT NOT NULL REFERENCES players (id), board TEXT NOT NULL, hash TEXT NOT NULL UNIQUE,"
        " score BIGINT NOT NULL, level BIGINT NOT NULL, food_eaten BIGINT NOT NULL,"
        " game_seconds DOUBLE PRECISION NOT NULL, ended TEXT NOT NULL, submitted BIGINT NOT NULL)",
        // Kept apart so that the board's rows stay small.
        "CREATE TABLE recordings (run_id BIGINT PRIMARY KEY REFERENCES runs (id), bytes BYTEA NOT NULL)",
        "CREATE INDEX runs_by_score ON runs (board, score DESC, submitted, id)",
    },
    {
        "ALTER TABLE runs ADD COLUMN ranked BOOLEAN NOT NULL DEFAULT true",
        "ALTER TABLE runs ADD COLUMN daily BIGINT",
        "ALTER TABLE runs ADD COLUMN note TEXT NOT NULL DEFAULT ''",
        // The board reads these in order, and rank counts along them without
        // touching the table.
        "DROP INDEX runs_by_score",
        "CREATE INDEX runs_in_board_order ON runs (board, ranked, score DESC, submitted, id)",
        "CREATE INDEX runs_by_submitted ON runs (board, ranked, submitted)",
        "CREATE INDEX runs_daily_in_board_order ON runs (board, ranked, daily, score DESC, submitted, id)"
        " WHERE daily IS NOT NULL",
        // How many ranked runs each board holds at each score: rank adds these
        // up rather than counting runs one by one.
        "CREATE TABLE board_scores (board TEXT NOT NULL, score BIGINT NOT NULL, runs BIGINT NOT NULL,"
        " PRIMARY KEY (board, score))",
        "INSERT INTO board_scores (board, score, runs) SELECT board, score, count(*) FROM runs GROUP BY board, score",
        // A player's first witnessed daily run of a day is the only one ranked:
        // this key, not a look first, settles two tries added at once.
        "CREATE UNIQUE INDEX runs_first_daily ON runs (player_id, daily)"
        " WHERE board = 'witnessed' AND daily IS NOT NULL AND ranked",
    },
    {},  // 3: the name keys, in C++ (rekey_players)
    {
        // A run is known by what its replay is: the runs from before by their hash.
        "ALTER TABLE runs ADD COLUMN identity TEXT NOT NULL DEFAULT ''",
        "UPDATE runs SET identity = hash",
        "CREATE UNIQUE INDEX runs_by_identity ON runs (identity)",
        "ALTER TABLE runs ADD COLUMN marks TEXT NOT NULL DEFAULT ''",
    },
    {
        // The board's pages of every period, deep ones too, and a player's page
        // (board_queries.h): each run's day and week, the runs of each in board
        // order, and each bucket's counts per score and its players' bests.
        "ALTER TABLE runs ADD COLUMN day BIGINT NOT NULL DEFAULT 0",
        "ALTER TABLE runs ADD COLUMN week BIGINT NOT NULL DEFAULT 0",
        "UPDATE runs SET day = submitted / 86400000, week = (submitted / 86400000 + 3) / 7",
        "CREATE INDEX runs_day_in_board_order ON runs (board, ranked, day, score DESC, submitted, id)",
        "CREATE INDEX runs_week_in_board_order ON runs (board, ranked, week, score DESC, submitted, id)",
        "CREATE INDEX runs_of_player ON runs (player_id, submitted, id)",
        "CREATE INDEX players_by_name ON players (name)", "DROP TABLE board_scores",
        "CREATE TABLE score_counts (board TEXT NOT NULL, span BIGINT NOT NULL, bucket BIGINT NOT NULL,"
        " score BIGINT NOT NULL, runs BIGINT NOT NULL, PRIMARY KEY (board, span, bucket, score))",
        "CREATE TABLE bests (board TEXT NOT NULL, span BIGINT NOT NULL, bucket BIGINT NOT NULL,"
        " player_id BIGINT NOT NULL, run_id BIGINT NOT NULL, score BIGINT NOT NULL, submitted BIGINT NOT NULL,"
        " PRIMARY KEY (board, span, bucket, player_id))",
        "CREATE INDEX bests_in_board_order ON bests (board, span, bucket, score DESC, submitted, run_id)",
        "CREATE INDEX bests_of_player ON bests (player_id, board, span, bucket)",
        // then the counts and bests of the runs already there (board_queries::fill_from_runs)
    },
    {
        // Witnessed games in play, so that they outlive their server. Their
        // lines are keyed by the second they arrived first: a batch of every
        // game's lines is appended at the end of one range, and a game's lines
        // are found by seeking each second from its first arrival to its last.
        "CREATE TABLE live_games (id TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id),"
        " seed BIGINT, daily BIGINT, began BIGINT NOT NULL, longest_break BIGINT NOT NULL, dropped_at BIGINT NOT NULL,"
        " first_arrived BIGINT, last_arrived BIGINT)",
        "CREATE INDEX live_games_of_player ON live_games (player_id, began)",
        "CREATE INDEX live_games_by_began ON live_games (dropped_at, began)",
        "CREATE TABLE live_lines (second BIGINT NOT NULL, game_id TEXT NOT NULL, from_line BIGINT NOT NULL,"
        " lines BYTEA NOT NULL, arrived BIGINT NOT NULL, catching_up BOOLEAN NOT NULL,"
        " PRIMARY KEY (second, game_id, from_line))",
    },
};

const Statement set_name_key{"set_name_key", "UPDATE players SET name_key = $1 WHERE id = $2"};

// Every player's name_key made again by names::key; lookalikes already
// there are both kept (name_keys.h).
void rekey_players(Connection& connection) {
  std::vector<KeyedName> players;
  auto all = connection.exec("SELECT id, name, name_key FROM players");
  for (int row = 0; row < all.rows(); ++row) {
    players.push_back({all.integer(row, 0), all.text(row, 1), all.text(row, 2)});
  }
  players = rekeyed(std::move(players));
  for (const auto& player : players) connection.run(set_name_key, Params().add(passing_key(player.id)).add(player.id));
  for (const auto& player : players) connection.run(set_name_key, Params().add(player.key).add(player.id));
}

// What a step does beyond its statements, by the version it makes.
void finish_step(int version, Connection& connection) {
  if (version == 3) rekey_players(connection);
  if (version == 5) {
    for (const char* statement : board_queries::fill_from_runs()) connection.exec(statement);
  }
}

// Any fixed number will do, as long as every server takes the same one.
constexpr const char* take_migration_lock = "SELECT pg_advisory_xact_lock(7135566063446117)";

const Statement record_version{"record_version", "INSERT INTO schema_version (version, applied) VALUES ($1, $2)"};

void apply(Connection& connection) {
  connection.exec(take_migration_lock);
  connection.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT NOT NULL)");
  int version = static_cast<int>(connection.exec("SELECT coalesce(max(version), 0) FROM schema_version").integer(0, 0));
  if (version > schema_version) {
    connection.fail("the store is at schema version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(schema_version));
  }
  for (; version < schema_version; ++version) {
    for (const char* statement : migrations[version]) connection.exec(statement);
    finish_step(version + 1, connection);
    connection.run(record_version, Params().add(std::int64_t{version + 1}).add(server_clock::now_ms()));
  }
}

// A read replica (a hot standby) cannot be migrated, and needs not be: its
// primary's migration reaches it. It must only be at this server's version.
void check_read_only(Connection& connection) {
  if (connection.exec("SELECT to_regclass('schema_version') IS NULL").boolean(0, 0)) {
    connection.fail("the read-only database holds no store yet (open it on the primary first)");
  }
  int version = static_cast<int>(connection.exec("SELECT coalesce(max(version), 0) FROM schema_version").integer(0, 0));
  if (version != schema_version) {
    connection.fail("the read-only database is at schema version " + std::to_string(version) + "; this server needs " +
                    std::to_string(schema_version) + " (migrate on the primary first)");
  }
}

}  // namespace

void migrate(Connection& connection) {
  if (connection.exec("SELECT current_setting('transaction_read_only') = 'on'").boolean(0, 0)) {
    check_read_only(connection);
    return;
  }
  Transaction transaction(connection);
  apply(connection);
  transaction.commit();
}

}  // namespace store::postgresql
