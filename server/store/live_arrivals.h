// Where a witnessed game's lines are: live_lines is keyed by the second a
// chunk arrived, and each game keeps its first arrival and its latest, the
// latest written only when a minute has passed since the one kept (so that a
// batch of 10,000 games rewrites a sixtieth of them, not all). A game's lines
// are then in the seconds from a minute before its first arrival (clocks of
// two servers) to a minute after the latest kept.
#pragma once

#include <cstdint>
#include <utility>

namespace store {

inline constexpr std::int64_t arrivals_kept_every_ms = 60000;

inline std::pair<std::int64_t, std::int64_t> arrival_seconds(std::int64_t first_ms, std::int64_t latest_ms) {
  return {first_ms / 1000 - 60, (latest_ms + arrivals_kept_every_ms) / 1000 + 1};
}

}  // namespace store
