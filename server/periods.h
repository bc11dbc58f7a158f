// The board's periods, in UTC: today, this week (from Monday), all time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace periods {

// The first millisecond of the period that holds `now_ms`; nullopt for a
// period that is none of "today", "week" and "all".
std::optional<std::int64_t> since(const std::string& period, std::int64_t now_ms);
// Days since 1970-01-01, UTC.
std::int64_t day_of(std::int64_t unix_ms);

}  // namespace periods
