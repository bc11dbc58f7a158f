// Whether a witnessed game kept the server's pace: its recorded clock set
// beside the moments its lines reached the server.
//
// The rules (docs/witnessed-play.md): taking the first reading and the
// moment it arrived as the common start, the recorded clock is never more
// than `ahead_ms` ahead of arrival, never more than `behind_ms` behind it
// (while a stream catches up after a reconnect, `behind_ms` more than the
// time the connection was away), and within
// `drift_share` of it over the whole game; the stream never breaks for
// longer than `break_ms`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pace {

constexpr std::int64_t ahead_ms = 500;
constexpr std::int64_t behind_ms = 1000;
constexpr double drift_share = 0.01;
constexpr std::int64_t break_ms = 10'000;

struct Arrival {
  int last_line = 0;         // the last line the message held
  std::int64_t at_ms = 0;    // when it arrived, by the server's steady clock
  std::int64_t away_ms = 0;  // catching up after a reconnect: how long the connection was away
};

// "" when the game kept pace; otherwise why not, for the player.
// `clock` is the prover's [line, reading] list, in line order.
std::string fault(const std::vector<std::pair<int, std::int64_t>>& clock, const std::vector<Arrival>& arrivals,
                  std::int64_t longest_break_ms);

}  // namespace pace
