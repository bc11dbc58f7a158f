#include "server/store/sqlite/sqlite_live.h"

#include <algorithm>

namespace store::sqlite::live {

namespace {

#define GAME_COLUMNS "SELECT id, player_id, seed, daily, began, longest_break, dropped_at FROM live_games "

LiveGame read_game(const Cursor& row) {
  return LiveGame{row.text(0),    row.integer(1), row.maybe_integer(2), row.maybe_integer(3),
                  row.integer(4), row.integer(5), row.integer(6),       {}};
}

}  // namespace

void begin(Connection& connection, const LiveGame& game) {
  Transaction transaction(connection);
  connection
      .query(
          "INSERT INTO live_games (id, player_id, seed, daily, began, longest_break, dropped_at)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(game.id)
      .bind(game.player_id)
      .bind(game.seed)
      .bind(game.daily)
      .bind(game.began_ms)
      .bind(game.longest_break_ms)
      .bind(game.dropped_at_ms)
      .run();
  transaction.commit();
}

// One statement prepared once and stepped per chunk, in one transaction and
// one sync: a few microseconds a chunk.
void add_lines(Connection& connection, const std::vector<std::pair<std::string, LiveLines>>& batch) {
  if (batch.empty()) return;
  Transaction transaction(connection);
  for (const auto& [id, chunk] : batch) {
    connection
        .query(
            "INSERT INTO live_lines (game_id, from_line, lines, arrived, catching_up)"
            " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM live_games WHERE id = ?1)"
            " ON CONFLICT DO NOTHING")
        .bind(id)
        .bind(chunk.from_line)
        .bind_blob(chunk.lines)
        .bind(chunk.arrived_ms)
        .bind(std::int64_t{chunk.catching_up})
        .run();
  }
  transaction.commit();
}

void note(Connection& connection, const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) {
  Transaction transaction(connection);
  connection.query("UPDATE live_games SET longest_break = ?, dropped_at = ? WHERE id = ?")
      .bind(longest_break_ms)
      .bind(dropped_at_ms)
      .bind(id)
      .run();
  transaction.commit();
}

std::optional<LiveGame> game(Connection& connection, const std::string& id) {
  // One read transaction: the game and its chunks as of one moment.
  connection.exec("BEGIN");
  struct End {
    Connection& connection;
    ~End() {
      try {
        connection.exec("COMMIT");
      } catch (const std::runtime_error&) {
        // A read has nothing to keep; the connection is dropped if left in a transaction.
      }
    }
  } end{connection};
  std::optional<LiveGame> found;
  {
    auto row = connection.query(GAME_COLUMNS "WHERE id = ?");
    row.bind(id);
    if (!row.next()) return std::nullopt;
    found = read_game(row);
  }
  auto chunks = connection.query(
      "SELECT from_line, lines, arrived, catching_up FROM live_lines WHERE game_id = ? ORDER BY from_line");
  chunks.bind(id);
  while (chunks.next()) {
    found->chunks.push_back({chunks.integer(0), chunks.blob(1), chunks.integer(2), chunks.integer(3) != 0});
  }
  return found;
}

std::optional<std::string> of_player(Connection& connection, std::int64_t player_id) {
  auto row = connection.query("SELECT id FROM live_games WHERE player_id = ? ORDER BY began DESC, id LIMIT 1");
  row.bind(player_id);
  if (!row.next()) return std::nullopt;
  return row.text(0);
}

std::vector<LiveGame> in_play(Connection& connection, int limit) {
  auto rows = connection.query(GAME_COLUMNS "WHERE dropped_at = -1 ORDER BY began DESC, id LIMIT ?");
  rows.bind(std::int64_t{std::max(limit, 0)});
  std::vector<LiveGame> games;
  while (rows.next()) games.push_back(read_game(rows));
  return games;
}

void end(Connection& connection, const std::string& id) {
  Transaction transaction(connection);
  connection.query("DELETE FROM live_lines WHERE game_id = ?").bind(id).run();
  connection.query("DELETE FROM live_games WHERE id = ?").bind(id).run();
  transaction.commit();
}

int forget_before(Connection& connection, std::int64_t before_ms) {
  Transaction transaction(connection);
  // The games, then their lines and them.
  connection.exec("CREATE TEMP TABLE IF NOT EXISTS forgotten (id TEXT PRIMARY KEY)");
  connection.exec("DELETE FROM forgotten");
  connection
      .query(
          "INSERT INTO forgotten SELECT id FROM live_games WHERE (dropped_at >= 0 AND dropped_at < ?1)"
          " OR (dropped_at < 0 AND coalesce((SELECT max(arrived) FROM live_lines WHERE game_id = live_games.id),"
          " began) < ?1)")
      .bind(before_ms)
      .run();
  connection.exec("DELETE FROM live_lines WHERE game_id IN (SELECT id FROM forgotten)");
  int forgotten = 0;
  {
    auto gone = connection.query("DELETE FROM live_games WHERE id IN (SELECT id FROM forgotten) RETURNING id");
    while (gone.next()) ++forgotten;
  }
  transaction.commit();
  return forgotten;
}

}  // namespace store::sqlite::live
