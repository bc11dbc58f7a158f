#include "screen/daily.h"

#include <charconv>
#include <chrono>

namespace daily {
namespace {

Source played;
std::int64_t layouts_so_far = 0;

// splitmix64's finaliser: every bit of the input stirs every bit of the
// output, so neighbouring days, levels and counts give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// A seed starts from its value with the top bit set, a day from its bare
// value: mix is one to one, so no seed's first state is any day's.
constexpr std::uint64_t seed_domain = std::uint64_t{1} << 63;

std::optional<std::int64_t> parse_number(std::string_view digits, std::size_t most_digits, std::int64_t last) {
  if (digits.empty() || digits.size() > most_digits ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (value > last) return std::nullopt;
  return value;
}

// The value of the last word "OPTION=VALUE" of the command, parsed.
std::optional<std::int64_t> last_value(std::string_view command, std::string_view option,
                                       std::optional<std::int64_t> (*parse)(std::string_view)) {
  std::optional<std::int64_t> value;
  while (!command.empty()) {
    const std::size_t blank = command.find(' ');
    const std::string_view word = command.substr(0, blank);
    if (word.starts_with(option)) value = parse(word.substr(option.size()));
    command = blank == std::string_view::npos ? std::string_view() : command.substr(blank + 1);
  }
  return value;
}

}  // namespace

std::int64_t today() {
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return now.time_since_epoch().count();
}

std::optional<std::int64_t> parse_day(std::string_view digits) { return parse_number(digits, 7, last_day); }

std::optional<std::int64_t> parse_seed(std::string_view digits) { return parse_number(digits, 16, last_seed); }

std::optional<std::int64_t> day_in(std::string_view command) { return last_value(command, "--daily=", parse_day); }

std::optional<std::int64_t> seed_in(std::string_view command) { return last_value(command, "--seed=", parse_seed); }

Source source_in(std::string_view command) {
  if (const auto day = day_in(command)) return {Source::Kind::day, *day};
  if (const auto seed = seed_in(command)) return {Source::Kind::seed, *seed};
  return {};
}

std::uint32_t seed(Source source, std::int32_t level, std::int64_t layouts) {
  const auto value = static_cast<std::uint64_t>(source.value);
  std::uint64_t h = mix(source.kind == Source::Kind::seed ? value | seed_domain : value);
  h = mix(h ^ static_cast<std::uint32_t>(level));
  h = mix(h ^ static_cast<std::uint64_t>(layouts));
  return static_cast<std::uint32_t>(h >> 32);
}

void play(Source source) {
  played = source;
  layouts_so_far = 0;
}

// The screen keeps the count of layouts, not the game: the game's rules
// know only the level, and a count kept here starts again with every run
// and every replay, whatever front end plays.
std::optional<std::uint32_t> next_layout(std::int32_t level) {
  if (played.kind == Source::Kind::clock) return std::nullopt;
  return seed(played, level, layouts_so_far++);
}

}  // namespace daily
