// Witnessed games in play, on one SQLite connection (store.h tells what each does).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/store/sqlite/sqlite_connection.h"
#include "server/store/store.h"

namespace store::sqlite::live {

// The functions here that write open their own transaction, and game() its own snapshot, so the
// connection must not already be inside one: SQLite refuses a nested BEGIN.
void begin(Connection& connection, const LiveGame& game);
void add_lines(Connection& connection, const std::vector<std::pair<std::string, LiveLines>>& batch);
void note(Connection& connection, const std::string& id, std::int64_t longest_break_ms, std::int64_t dropped_at_ms);
std::optional<LiveGame> game(Connection& connection, const std::string& id);
std::optional<std::string> of_player(Connection& connection, std::int64_t player_id);
// A limit of zero or less gives an empty list.
std::vector<LiveGame> in_play(Connection& connection, int limit);
void end(Connection& connection, const std::string& id);
// Returns how many games were deleted, not how many chunks.
int forget_before(Connection& connection, std::int64_t before_ms);

}  // namespace store::sqlite::live
