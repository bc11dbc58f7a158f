// Daily and seeded games: every layout of the game seeded from a day, or
// from a seed the witnessing server hands out, instead of the clock, so
// that everyone who plays that day (or that seed) gets the same levels in
// the same order. A day is counted from 1970-01-01 UTC, day 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace daily {

// Days from 0 (1970-01-01) to 9999-12-31: far enough for any replay, short
// of anything a clock or a seed could not hold.
constexpr std::int64_t last_day = 2932896;

// Seeds from 0 to 2^53 - 1: every one a JSON number holds exactly.
constexpr std::int64_t last_seed = (std::int64_t{1} << 53) - 1;

// Today's day, by the system clock in UTC.
std::int64_t today();

// A day written as decimal digits only, within 0..last_day.
std::optional<std::int64_t> parse_day(std::string_view digits);

// A seed written as decimal digits only, within 0..last_seed.
std::optional<std::int64_t> parse_seed(std::string_view digits);

// The day a game's argument text plays, from its word "--daily=N" (the
// last one); none when it has no such word.
std::optional<std::int64_t> day_in(std::string_view command);

// The seed a game's argument text plays, from its word "--seed=S" (the
// last one); none when it has no such word.
std::optional<std::int64_t> seed_in(std::string_view command);

// What a game's layouts are seeded from.
struct Source {
  enum class Kind { clock, day, seed };
  Kind kind = Kind::clock;
  std::int64_t value = 0;  // the day or the seed
  bool operator==(const Source&) const = default;
};

// A game's argument text's source: its day, else its seed, else the clock.
Source source_in(std::string_view command);

// The seed of a layout of `level` from `source` (a day or a seed), after
// `layouts` earlier layouts of the same run: the same on every machine.
std::uint32_t seed(Source source, std::int32_t level, std::int64_t layouts);

// From now on the game's layouts are seeded from `source`, and counted
// again from 0.
void play(Source source);

// The seed of the next layout of `level`, counted; none when the clock
// seeds the game.
std::optional<std::uint32_t> next_layout(std::int32_t level);

}  // namespace daily
