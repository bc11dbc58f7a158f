/*
 * Finds a period's first millisecond by whole-day arithmetic, as Unix time counts 86,400,000 ms to
 * a UTC day.
 */
#include "server/periods.h"

namespace periods {
namespace {

constexpr std::int64_t day_ms = 86'400'000;

}  // namespace

std::int64_t day_of(std::int64_t unix_ms) { return unix_ms / day_ms; }

std::optional<std::int64_t> since(const std::string& period, std::int64_t now) {
  if (period == "all") return 0;
  const std::int64_t today = day_of(now) * day_ms;
  if (period == "today") return today;
  // 1970-01-01 was a Thursday: Monday is 3 days on.
  const std::int64_t weekday = (day_of(now) + 3) % 7;
  // Day 4 was a Monday: (4 + 3) % 7 = 0, so nothing is taken off.
  if (period == "week") return today - weekday * day_ms;
  return std::nullopt;
}

}  // namespace periods
