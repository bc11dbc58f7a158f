/*
 * Keeps games in play in PostgreSQL, a row per game in live_games and its chunks of lines in
 * live_lines. begin must come first, since add_lines skips chunks whose game has no row. add_lines
 * also keeps the arrivals from which seconds_of works out where game, end and forget_before look
 * for lines. The last two delete the game's row first and find its lines by what that returned.
 * Nothing here opens a transaction, so steps that must hold together need the caller's.
 */
#include "server/store/postgresql/postgresql_live.h"

#include <algorithm>
#include <stdexcept>

#include "server/store/live_arrivals.h"

namespace store::postgresql::live {

namespace {

// Read by position: read_game takes columns 0 to 6, and game has seconds_of read 7 and 8, so the
// order must not change.
#define GAME_COLUMNS \
  "SELECT id, player_id, seed, daily, began, longest_break, dropped_at, first_arrived, last_arrived FROM live_games "

const Statement add_game{"live_begin",
                         "INSERT INTO live_games (id, player_id, seed, daily, began, longest_break, dropped_at)"
                         " VALUES ($1, $2, $3, $4, $5, $6, $7)"};
// The whole batch in one statement: five arrays, one element per chunk. The
// games are locked first, in id order: a game ended meanwhile on another
// server is then either gone here (its lines skipped) or ended after this
// commit, with the arrivals this kept (and so every line) in view. A game's
// arrivals are written only when a minute has passed (live_arrivals.h).
const Statement add_chunks{
    "live_add",
    "WITH c AS (SELECT * FROM unnest($1::text[], $2::bigint[], $3::bytea[], $4::bigint[], $5::boolean[])"
    " AS c (game_id, from_line, lines, arrived, catching_up)),"
    " alive AS (SELECT id FROM live_games WHERE id IN (SELECT game_id FROM c) ORDER BY id FOR NO KEY UPDATE),"
    " added AS (INSERT INTO live_lines (second, game_id, from_line, lines, arrived, catching_up)"
    " SELECT c.arrived / 1000, c.game_id, c.from_line, c.lines, c.arrived, c.catching_up FROM c"
    " JOIN alive ON alive.id = c.game_id ON CONFLICT DO NOTHING)"
    " UPDATE live_games g SET first_arrived = coalesce(g.first_arrived, m.first), last_arrived = m.last"
    " FROM (SELECT c.game_id, min(c.arrived) AS first, max(c.arrived) AS last FROM c JOIN alive"
    " ON alive.id = c.game_id GROUP BY c.game_id) m WHERE g.id = m.game_id"
    " AND (g.first_arrived IS NULL OR g.last_arrived < m.last - 60000)"};
const Statement note_game{"live_note", "UPDATE live_games SET longest_break = $2, dropped_at = $3 WHERE id = $1"};
const Statement game_of{"live_game", GAME_COLUMNS "WHERE id = $1"};
// Each second of the game's life is one seek into the key.
const Statement chunks_of{"live_chunks",
                          "SELECT from_line, lines, arrived, catching_up FROM live_lines"
                          " WHERE second = ANY ($2::bigint[]) AND game_id = $1 ORDER BY from_line, arrived"};
// The game begun last wins; the id settles a tie so that the answer is the same each time.
const Statement game_of_player{"live_of_player",
                               "SELECT id FROM live_games WHERE player_id = $1 ORDER BY began DESC, id LIMIT 1"};
// A dropped_at of -1 marks a game still in play; from 0 up it is the time the game was dropped.
const Statement games_in_play{"live_in_play", GAME_COLUMNS "WHERE dropped_at = -1 ORDER BY began DESC, id LIMIT $1"};
const Statement end_lines{"live_end_lines",
                          "DELETE FROM live_lines WHERE second = ANY ($2::bigint[]) AND game_id = $1"};
const Statement end_game{"live_end", "DELETE FROM live_games WHERE id = $1 RETURNING id, first_arrived, last_arrived"};
// Dropped games go by when they were dropped, the others by their last arrival, or by began before
// any. The latter get a minute more because last_arrived may lag by that much: with $1 at 1000000,
// a game kept at 950000 stays, as a chunk at 1005000 would not have been written down.
const Statement forget{"live_forget",
                       "DELETE FROM live_games WHERE (dropped_at >= 0 AND dropped_at < $1)"
                       " OR (dropped_at < 0 AND coalesce(last_arrived, began) < $1 - 60000)"
                       " RETURNING id, first_arrived, last_arrived"};

// The chunks are left empty: game fills them in, in_play returns its games without them.
LiveGame read_game(const Result& rows, int row) {
  return LiveGame{rows.text(row, 0),    rows.integer(row, 1), rows.maybe_integer(row, 2), rows.maybe_integer(row, 3),
                  rows.integer(row, 4), rows.integer(row, 5), rows.integer(row, 6),       {}};
}

// An array literal's element, quoted: backslashes and quotes escaped.
void add_quoted(std::string& array, std::string_view text) {
  array += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') array += '\\';
    array += c;
  }
  array += '"';
}

// Bytes as bytea's hex input, \x..., inside an array literal (its backslash escaped).
void add_hex(std::string& array, std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  // Writes a quote, two backslashes and x; the array parser takes one backslash away and bytea
  // sees \x. The byte 10 becomes "\\x0a".
  array += "\"\\\\x";
  // Unsigned, since a signed char from 0x80 up would give a negative index into digits.
  for (unsigned char c : bytes) {
    array += digits[c >> 4];
    array += digits[c & 15];
  }
  array += '"';
}

// The seconds a game's lines may have arrived in, as an array literal; ""
// before any (live_arrivals.h).
std::string seconds_of(const Result& rows, int row, int column) {
  if (rows.is_null(row, column) || rows.is_null(row, column + 1)) return "";
  // With arrivals kept at 100000 and 130000, the seconds run from 40 to 191. A chunk at 185000
  // came too soon to be written as the latest, yet its second, 185, is within them. This holds
  // only while the 60000 in add_chunks equals arrivals_kept_every_ms.
  auto [first, last] = arrival_seconds(rows.integer(row, column), rows.integer(row, column + 1));
  std::string seconds = "{";
  for (std::int64_t s = first; s <= last; ++s) {
    if (seconds.size() > 1) seconds += ',';
    seconds += std::to_string(s);
  }
  return seconds + "}";
}

// The lines of the games a DELETE ... RETURNING id, first_arrived, last_arrived took.
int delete_lines_of(Connection& connection, const Result& games) {
  for (int row = 0; row < games.rows(); ++row) {
    std::string seconds = seconds_of(games, row, 1);
    // No arrivals means no lines were added, so there is nothing to delete.
    if (!seconds.empty()) connection.run(end_lines, Params().add(games.text(row, 0)).add(seconds));
  }
  // Counts the games taken, not their lines; forget_before returns it.
  return games.rows();
}

// bytea's hex output, \x..., back to bytes.
std::string from_hex(const std::string& text) {
  // PostgreSQL can also be set to write bytea in its escape format, which would be misread as hex,
  // so it is refused.
  if (!text.starts_with("\\x")) throw std::runtime_error("postgresql store: unexpected bytea output");
  // Lowercase digits only, as PostgreSQL writes them: "4a" gives 4 << 4 | 10 = 74.
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t at = 2; at + 1 < text.size(); at += 2) {
    bytes.push_back(static_cast<char>(value(text[at]) << 4 | value(text[at + 1])));
  }
  return bytes;
}

}  // namespace

void begin(Connection& connection, const LiveGame& game) {
  connection.run(add_game, Params()
                               .add(game.id)
                               .add(game.player_id)
                               .add(game.seed)
                               .add(game.daily)
                               .add(game.began_ms)
                               .add(game.longest_break_ms)
                               .add(game.dropped_at_ms));
}

void add_lines(Connection& connection, const std::vector<std::pair<std::string, LiveLines>>& batch) {
  if (batch.empty()) return;
  std::string ids = "{", from = "{", lines = "{", arrived = "{", catching_up = "{";
  // Every chunk must add one element to each of the five arrays: unnest pairs them by position and
  // fills a shorter one with nulls.
  for (const auto& [id, chunk] : batch) {
    if (ids.size() > 1) {
      for (std::string* array : {&ids, &from, &lines, &arrived, &catching_up}) *array += ',';
    }
    add_quoted(ids, id);
    from += std::to_string(chunk.from_line);
    add_hex(lines, chunk.lines);
    arrived += std::to_string(chunk.arrived_ms);
    catching_up += chunk.catching_up ? 't' : 'f';
  }
  for (std::string* array : {&ids, &from, &lines, &arrived, &catching_up}) *array += '}';
  connection.run(add_chunks, Params().add(ids).add(from).add(lines).add(arrived).add(catching_up));
}

void note(Connection& connection, const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms) {
  connection.run(note_game, Params().add(id).add(longest_break_ms).add(dropped_at_ms));
}

std::optional<LiveGame> game(Connection& connection, const std::string& id) {
  auto found = connection.run(game_of, Params().add(id));
  if (found.rows() == 0) return std::nullopt;
  LiveGame game = read_game(found, 0);
  std::string seconds = seconds_of(found, 0, 7);
  if (seconds.empty()) return game;
  auto chunks = connection.run(chunks_of, Params().add(id).add(seconds));
  // Rows come by from_line, then arrival, so a repeat stands right behind the chunk to keep and
  // comparing with the last one is enough.
  for (int row = 0; row < chunks.rows(); ++row) {
    // A chunk sent again in a later second is the same chunk: the first kept.
    if (!game.chunks.empty() && game.chunks.back().from_line == chunks.integer(row, 0)) continue;
    game.chunks.push_back(
        {chunks.integer(row, 0), from_hex(chunks.text(row, 1)), chunks.integer(row, 2), chunks.boolean(row, 3)});
  }
  return game;
}

std::optional<std::string> of_player(Connection& connection, std::int64_t player_id) {
  auto found = connection.run(game_of_player, Params().add(player_id));
  if (found.rows() == 0) return std::nullopt;
  return found.text(0, 0);
}

std::vector<LiveGame> in_play(Connection& connection, int limit) {
  // PostgreSQL refuses a negative LIMIT, so one is asked for as 0 and gives no games.
  auto found = connection.run(games_in_play, Params().add(std::int64_t{std::max(limit, 0)}));
  std::vector<LiveGame> games;
  for (int row = 0; row < found.rows(); ++row) games.push_back(read_game(found, row));
  return games;
}

void end(Connection& connection, const std::string& id) {
  // A game already gone returns no row, so ending it again does nothing.
  delete_lines_of(connection, connection.run(end_game, Params().add(id)));
}

int forget_before(Connection& connection, std::int64_t before_ms) {
  return delete_lines_of(connection, connection.run(forget, Params().add(before_ms)));
}

}  // namespace store::postgresql::live
