// Daily games: every layout of the game seeded from a day instead of the
// clock, so that everyone who plays that day gets the same levels in the
// same order. A day is counted from 1970-01-01 UTC, day 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace daily {

// Days from 0 (1970-01-01) to 9999-12-31: far enough for any replay, short
// of anything a clock or a seed could not hold.
constexpr std::int64_t last_day = 2932896;

// Today's day, by the system clock in UTC.
std::int64_t today();

// A day written as decimal digits only, within 0..last_day.
std::optional<std::int64_t> parse_day(std::string_view digits);

// The day a game's argument text plays, from its word "--daily=N" (the
// last one); none when it has no such word.
std::optional<std::int64_t> day_in(std::string_view command);

// The seed of a layout of `level` on `day`, after `layouts` earlier
// layouts of the same run: the same on every machine.
std::uint32_t seed(std::int64_t day, std::int32_t level, std::int64_t layouts);

// From now on the game's layouts are seeded from `day`, or from the clock
// when there is none, and counted again from 0.
void play(std::optional<std::int64_t> day);

}  // namespace daily
