// The board's queries, written once for both engines over a Reader: the
// pages of every period, their counts and a player's place, a player's page,
// and the tables kept in step with each ranked run that make them fast.
//
// Each ranked run belongs to four buckets of its board: all time (span 0),
// its day (span 1, UTC days since 1970), its week (span 2, Monday first) and,
// for a daily game, its daily day (span 3). score_counts holds how many
// ranked runs each bucket has at each score, bests each player's best run in
// each bucket. A query whose period is such a bucket reads them; any other
// (a "since" that is no day's start, or one with runs after its bucket)
// reads the runs themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/reader.h"
#include "server/store/store.h"

namespace store::board_queries {

std::optional<Run> run(Reader& reader, std::int64_t id);
std::optional<Player> player_by_name(Reader& reader, const std::string& name);
// ranked false: the unranked runs.
std::vector<Run> page(Reader& reader, const Query& query, bool ranked);
std::int64_t count(Reader& reader, const Query& query);
std::optional<std::int64_t> place_of(Reader& reader, const Query& query, std::int64_t player_id);
std::int64_t rank(Reader& reader, const Run& run);
PlayerBests bests_of(Reader& reader, std::int64_t player_id);
std::vector<Run> runs_of(Reader& reader, std::int64_t player_id, std::int64_t offset, int limit);
std::vector<DailyResult> dailies_of(Reader& reader, std::int64_t player_id, Board board, std::int64_t offset,
                                    int limit);

// In the transaction that adds a ranked run: its buckets' counts and bests.
void keep_in_step(Reader& reader, const NewRun& run, std::int64_t id, std::int64_t submitted);

// A run's day and week, as the runs table keeps them.
std::int64_t day_of(std::int64_t unix_ms);
std::int64_t week_of(std::int64_t day);

// The statements that fill score_counts and bests from the runs already
// there (a migration; a benchmark's bulk fill), in both engines' SQL.
const std::vector<const char*>& fill_from_runs();

}  // namespace store::board_queries
