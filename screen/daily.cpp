#include "screen/daily.h"

#include <charconv>
#include <chrono>

#include "screen/screen.h"

namespace daily {
namespace {

std::optional<std::int64_t> day_played;
std::int64_t layouts_so_far = 0;

// splitmix64's finaliser: every bit of the input stirs every bit of the
// output, so neighbouring days, levels and counts give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

std::int64_t today() {
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return now.time_since_epoch().count();
}

std::optional<std::int64_t> parse_day(std::string_view digits) {
  if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t day = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), day);
  if (day > last_day) return std::nullopt;
  return day;
}

std::optional<std::int64_t> day_in(std::string_view command) {
  constexpr std::string_view option = "--daily=";
  std::optional<std::int64_t> day;
  while (!command.empty()) {
    const std::size_t blank = command.find(' ');
    const std::string_view word = command.substr(0, blank);
    if (word.starts_with(option)) day = parse_day(word.substr(option.size()));
    command = blank == std::string_view::npos ? std::string_view() : command.substr(blank + 1);
  }
  return day;
}

std::uint32_t seed(std::int64_t day, std::int32_t level, std::int64_t layouts) {
  std::uint64_t h = mix(static_cast<std::uint64_t>(day));
  h = mix(h ^ static_cast<std::uint32_t>(level));
  h = mix(h ^ static_cast<std::uint64_t>(layouts));
  return static_cast<std::uint32_t>(h >> 32);
}

void play(std::optional<std::int64_t> day) {
  day_played = day;
  layouts_so_far = 0;
}

}  // namespace daily

// The screen keeps the count of layouts, not the game: the game's rules
// know only the level, and a count kept here starts again with every run
// and every replay, whatever front end plays.
void seed_layout(std::int32_t level) {
  if (!daily::day_played) return seed_random(clock_seconds());
  seed_random(daily::seed(*daily::day_played, level, daily::layouts_so_far++));
}
