#include "server/store/postgresql/postgresql_live.h"

#include <algorithm>
#include <stdexcept>

namespace store::postgresql::live {

namespace {

#define GAME_COLUMNS "SELECT id, player_id, seed, daily, began, longest_break, dropped_at FROM live_games "

const Statement add_game{"live_begin",
                         "INSERT INTO live_games (id, player_id, seed, daily, began, longest_break, dropped_at)"
                         " VALUES ($1, $2, $3, $4, $5, $6, $7)"};
// The whole batch in one statement: five arrays, one element per chunk.
const Statement add_chunks{
    "live_add",
    "INSERT INTO live_lines (game_id, from_line, lines, arrived, catching_up)"
    " SELECT c.game_id, c.from_line, c.lines, c.arrived, c.catching_up"
    " FROM unnest($1::text[], $2::bigint[], $3::bytea[], $4::bigint[], $5::boolean[])"
    " AS c (game_id, from_line, lines, arrived, catching_up) JOIN live_games g ON g.id = c.game_id"
    " ON CONFLICT DO NOTHING"};
const Statement note_game{"live_note", "UPDATE live_games SET longest_break = $2, dropped_at = $3 WHERE id = $1"};
const Statement game_of{"live_game", GAME_COLUMNS "WHERE id = $1"};
const Statement chunks_of{"live_chunks",
                          "SELECT from_line, lines, arrived, catching_up FROM live_lines WHERE game_id = $1"
                          " ORDER BY from_line"};
const Statement game_of_player{"live_of_player",
                               "SELECT id FROM live_games WHERE player_id = $1 ORDER BY began DESC, id LIMIT 1"};
const Statement games_in_play{"live_in_play", GAME_COLUMNS "WHERE dropped_at = -1 ORDER BY began DESC, id LIMIT $1"};
const Statement end_lines{"live_end_lines", "DELETE FROM live_lines WHERE game_id = $1"};
const Statement end_game{"live_end", "DELETE FROM live_games WHERE id = $1"};
const Statement forget{
    "live_forget",
    "WITH gone AS (SELECT id FROM live_games WHERE (dropped_at >= 0 AND dropped_at < $1) OR (dropped_at < 0 AND"
    " coalesce((SELECT max(arrived) FROM live_lines WHERE game_id = live_games.id), began) < $1)),"
    " lines AS (DELETE FROM live_lines WHERE game_id IN (SELECT id FROM gone))"
    " DELETE FROM live_games WHERE id IN (SELECT id FROM gone) RETURNING id"};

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
  array += "\"\\\\x";
  for (unsigned char c : bytes) {
    array += digits[c >> 4];
    array += digits[c & 15];
  }
  array += '"';
}

// bytea's hex output, \x..., back to bytes.
std::string from_hex(const std::string& text) {
  if (!text.starts_with("\\x")) throw std::runtime_error("postgresql store: unexpected bytea output");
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
  auto chunks = connection.run(chunks_of, Params().add(id));
  for (int row = 0; row < chunks.rows(); ++row) {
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
  auto found = connection.run(games_in_play, Params().add(std::int64_t{std::max(limit, 0)}));
  std::vector<LiveGame> games;
  for (int row = 0; row < found.rows(); ++row) games.push_back(read_game(found, row));
  return games;
}

void end(Connection& connection, const std::string& id) {
  connection.run(end_lines, Params().add(id));
  connection.run(end_game, Params().add(id));
}

int forget_before(Connection& connection, std::int64_t before_ms) {
  return connection.run(forget, Params().add(before_ms)).rows();
}

}  // namespace store::postgresql::live
