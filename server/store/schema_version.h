// The schema's version: each engine's migrations are numbered alike, and a
// store carries the versions applied to it in its schema_version table.
#pragma once

namespace store {

// 1: players, runs and their recordings (the recorded board).
// 2: witnessed and daily runs: ranked, daily and note on each run.
// 3: name keys made again: lookalike names share one (names::key).
// 4: a run's identity (unique; the hash for runs from before) and marks.
// 5: the board's pages of every period and the player's page: runs' day and
//    week, score_counts (for board_scores) and bests, kept in step on insert.
// 6: witnessed games in play and their lines (live_games, live_lines).
inline constexpr int schema_version = 6;

}  // namespace store
