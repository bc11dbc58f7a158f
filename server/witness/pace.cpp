#include "server/witness/pace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pace {
namespace {

std::string seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  return text;
}

// The recorded clock as of the end of `line`: the last reading at or
// before it; -1 before the first.
std::int64_t reading_at(const std::vector<std::pair<int, std::int64_t>>& clock, int line) {
  const auto after = std::upper_bound(clock.begin(), clock.end(), line,
                                      [](int wanted, const auto& entry) { return wanted < entry.first; });
  if (after == clock.begin()) return -1;
  return std::prev(after)->second;
}

}  // namespace

std::string fault(const std::vector<std::pair<int, std::int64_t>>& clock, const std::vector<Arrival>& arrivals,
                  std::int64_t longest_break_ms) {
  if (longest_break_ms > break_ms) {
    return "the stream broke for " + seconds(longest_break_ms) + ", longer than the " + seconds(break_ms) +
           " a reconnect may take";
  }
  if (clock.empty() || arrivals.empty()) return "the game gave no clock reading to set beside the server's";
  // The common start: the message that brought the first reading.
  const auto first = std::find_if(arrivals.begin(), arrivals.end(),
                                  [&](const Arrival& arrival) { return arrival.last_line >= clock.front().first; });
  if (first == arrivals.end()) return "the game's first reading never reached the server";
  const std::int64_t recorded_start = clock.front().second;
  const std::int64_t arrived_start = first->at_ms;
  std::int64_t played = 0;
  std::int64_t watched = 0;
  auto entry = clock.begin();
  for (auto arrival = first; arrival != arrivals.end(); ++arrival) {
    const std::int64_t reading = reading_at(clock, arrival->last_line);
    played = reading - recorded_start;
    watched = arrival->at_ms - arrived_start;
    const std::int64_t lag = watched - played;
    const std::string where = " at line " + std::to_string(arrival->last_line);
    // Every reading a message brought, the ending's too, is held to the
    // moment it arrived: none may be ahead of it.
    std::int64_t latest = reading;
    bool brought_reading = false;
    for (; entry != clock.end() && entry->first <= arrival->last_line; ++entry) {
      latest = std::max(latest, entry->second);
      brought_reading = true;
    }
    const std::int64_t ahead = latest - recorded_start - watched;
    if (ahead > ahead_ms) return "the game's clock ran fast: " + seconds(ahead) + " ahead of the server's" + where;
    if (-lag > ahead_ms) return "the game's clock ran fast: " + seconds(-lag) + " ahead of the server's" + where;
    // A message with no reading says nothing of the clock's pace: a key the
    // game waited for is read with none, however long it waited.
    if (brought_reading && lag > behind_ms + arrival->away_ms) {
      return "the game's clock ran slow: " + seconds(lag) + " behind the server's" + where;
    }
  }
  if (std::llabs(watched - played) > ahead_ms + static_cast<std::int64_t>(drift_share * watched)) {
    return "over the whole game the game's clock and the server's differ by " + seconds(std::llabs(watched - played));
  }
  return "";
}

}  // namespace pace
