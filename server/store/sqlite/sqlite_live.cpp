/*
 * Keeps games in play in two tables: a live_games row for the game, and its chunks of lines in
 * live_lines, filed by the second they arrived in. The game's row also notes roughly when lines
 * came; add_lines keeps that span up to date, and game() and the deletes work out from it which
 * seconds to look up. Each write runs in a transaction of its own. end() and forget_before() share
 * forget_where, which removes the lines with the game.
 */
#include "server/store/sqlite/sqlite_live.h"

#include <algorithm>
#include <functional>
#include <map>

#include "server/store/live_arrivals.h"

namespace store::sqlite::live {

namespace {

// read_game takes columns 0 to 6 by position, and seconds_of is pointed at 7 and 8 for the
// arrivals, so columns moved here must be moved there too.
#define GAME_COLUMNS \
  "SELECT id, player_id, seed, daily, began, longest_break, dropped_at, first_arrived, last_arrived FROM live_games "
// The seconds from ?2 to ?3, one by one: each is one seek into live_lines.
#define SECONDS "(WITH RECURSIVE s(t) AS (SELECT ?2 UNION ALL SELECT t + 1 FROM s WHERE t < ?3) SELECT t FROM s)"

LiveGame read_game(const Cursor& row) {
  return LiveGame{row.text(0),    row.integer(1), row.maybe_integer(2), row.maybe_integer(3),
                  row.integer(4), row.integer(5), row.integer(6),       {}};
}

// The seconds a game's lines may have arrived in (live_arrivals.h); nullopt before any.
struct Seconds {
  std::int64_t first, last;
};
std::optional<Seconds> seconds_of(const Cursor& row, int column) {
  auto first = row.maybe_integer(column), last = row.maybe_integer(column + 1);
  if (!first || !last) return std::nullopt;
  auto [from, to] = arrival_seconds(*first, *last);
  return Seconds{from, to};
}

void delete_lines(Connection& connection, const std::string& id, const Seconds& seconds) {
  connection.query("DELETE FROM live_lines WHERE game_id = ?1 AND second IN " SECONDS)
      .bind(id)
      .bind(seconds.first)
      .bind(seconds.last)
      .run();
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

// One prepared insert stepped per chunk, and each game's arrivals kept
// (live_arrivals.h), in one transaction and one sync.
void add_lines(Connection& connection, const std::vector<std::pair<std::string, LiveLines>>& batch) {
  // An empty batch returns before the file's write lock is taken.
  if (batch.empty()) return;
  std::map<std::string_view, std::pair<std::int64_t, std::int64_t>> arrivals;
  Transaction transaction(connection);
  for (const auto& [id, chunk] : batch) {
    // Lines that arrived at 12345 ms are filed under second 12. The EXISTS test keeps out lines
    // for which no game row is left.
    connection
        .query(
            "INSERT INTO live_lines (second, game_id, from_line, lines, arrived, catching_up)"
            " SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE EXISTS (SELECT 1 FROM live_games WHERE id = ?2)"
            " ON CONFLICT DO NOTHING")
        .bind(chunk.arrived_ms / 1000)
        .bind(id)
        .bind(chunk.from_line)
        .bind_blob(chunk.lines)
        .bind(chunk.arrived_ms)
        .bind(std::int64_t{chunk.catching_up})
        .run();
    auto [at, added] = arrivals.try_emplace(id, chunk.arrived_ms, chunk.arrived_ms);
    if (!added)
      at->second = {std::min(at->second.first, chunk.arrived_ms), std::max(at->second.second, chunk.arrived_ms)};
  }
  for (const auto& [id, span] : arrivals) {
    // The span is written with the first lines, then only once last_arrived is over a minute
    // behind, which spares a write per batch. With 100000 stored, lines at 160000 change nothing
    // and lines at 160001 do. The stored value may thus lag by up to 60000 ms.
    connection
        .query(
            "UPDATE live_games SET first_arrived = coalesce(first_arrived, ?2), last_arrived = ?3"
            " WHERE id = ?1 AND (first_arrived IS NULL OR last_arrived < ?3 - 60000)")
        .bind(id)
        .bind(span.first)
        .bind(span.second)
        .run();
  }
  transaction.commit();
}

void note(Connection& connection, const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) {
  Transaction transaction(connection);
  // A dropped_at_ms of -1 puts the game back among those in_play lists; an unknown id changes
  // nothing.
  connection.query("UPDATE live_games SET longest_break = ?, dropped_at = ? WHERE id = ?")
      .bind(longest_break_ms)
      .bind(dropped_at_ms)
      .bind(id)
      .run();
  transaction.commit();
}

std::optional<LiveGame> game(Connection& connection, const std::string& id) {
  Snapshot snapshot(connection);  // the game and its chunks as of one moment
  std::optional<LiveGame> found;
  std::optional<Seconds> seconds;
  {
    auto row = connection.query(GAME_COLUMNS "WHERE id = ?");
    row.bind(id);
    if (!row.next()) return std::nullopt;
    found = read_game(row);
    seconds = seconds_of(row, 7);
  }
  if (!seconds) return found;
  // Sorting brings repeats of a chunk together, earliest arrival first, so the loop need only
  // compare with the last chunk kept.
  auto chunks = connection.query(
      "SELECT from_line, lines, arrived, catching_up FROM live_lines WHERE game_id = ?1 AND second IN " SECONDS
      " ORDER BY from_line, arrived");
  chunks.bind(id).bind(seconds->first).bind(seconds->last);
  while (chunks.next()) {
    // A chunk sent again in a later second is the same chunk: the first kept.
    if (!found->chunks.empty() && found->chunks.back().from_line == chunks.integer(0)) continue;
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
  // SQLite takes a negative LIMIT as no limit at all, so -1 becomes 0 and gives no rows.
  rows.bind(std::int64_t{std::max(limit, 0)});
  std::vector<LiveGame> games;
  while (rows.next()) games.push_back(read_game(rows));
  return games;
}

namespace {

// In a write transaction: the games the condition picks, their lines and them.
int forget_where(Connection& connection, const char* which, const std::function<void(Cursor&)>& bind) {
  // The games are gathered in full and the cursor closed before anything is deleted, so the select
  // never walks rows that are changing. It must use GAME_COLUMNS: the id is read from column 0,
  // the span from 7 and 8.
  std::vector<std::pair<std::string, std::optional<Seconds>>> gone;
  {
    auto rows = connection.query(which);
    bind(rows);
    while (rows.next()) gone.emplace_back(rows.text(0), seconds_of(rows, 7));
  }
  for (const auto& [id, seconds] : gone) {
    if (seconds) delete_lines(connection, id, *seconds);
    connection.query("DELETE FROM live_games WHERE id = ?").bind(id).run();
  }
  return static_cast<int>(gone.size());
}

}  // namespace

void end(Connection& connection, const std::string& id) {
  Transaction transaction(connection);
  forget_where(connection, GAME_COLUMNS "WHERE id = ?", [&](Cursor& rows) { rows.bind(id); });
  transaction.commit();
}

int forget_before(Connection& connection, std::int64_t before_ms) {
  Transaction transaction(connection);
  // A dropped game is judged by its drop time, any other by its last lines, or by its start if
  // none came. The extra 60000 ms covers the lag add_lines leaves in last_arrived: with before_ms
  // at 1000000, a stored 940000 stays and 939999 goes.
  int forgotten = forget_where(connection,
                               GAME_COLUMNS
                               "WHERE (dropped_at >= 0 AND dropped_at < ?1)"
                               " OR (dropped_at < 0 AND coalesce(last_arrived, began) < ?1 - 60000)",
                               [&](Cursor& rows) { rows.bind(before_ms); });
  transaction.commit();
  return forgotten;
}

}  // namespace store::sqlite::live
