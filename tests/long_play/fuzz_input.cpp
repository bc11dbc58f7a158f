#include "tests/long_play/fuzz_input.h"

#include <algorithm>
#include <string>

#include "tests/long_play/key_kinds.h"

namespace long_play {
namespace {

constexpr double first_clock = 1000;
constexpr double play_on = 5;  // seconds of play after the last key
// Game time grows with the input, so a short one plays briefly: the fuzzer
// tries many inputs in the time a few long silences would take.
constexpr double run_per_byte = 0.1;
constexpr double shortest_run = 2;
constexpr double longest_run = 120;
// Past this level every monster step and every fresh layout walks a crowd
// that grows with the square of the level, and the run shrinks to match.
constexpr double crowd_level = 100;
constexpr std::uint8_t first_named = 224;

// Up to 191: hundredths of a second; above: silences of whole seconds.
double pause(std::uint8_t byte) { return byte < 192 ? byte * 0.01 : (byte - 191) * 1.0; }

// 1 to 8 ms a clock reading: the game sees coarser or finer time.
double clock_step(std::uint8_t byte) { return (1 + byte % 8) * 0.001; }

// Bytes below 224 are that character; the rest name the named keys.
std::string key(std::uint8_t byte) {
  if (byte < first_named) return std::string(1, static_cast<char>(byte));
  const auto& keys = named_keys();
  return keys[(byte - first_named) % keys.size()];
}

// Below 128 no warp; then levels 2 to 125, one a byte. The top four bytes
// reach the crowded levels, whose layouts run out of cells and cost many
// times more: the first whose monsters find no room, one between, the
// first whose food fills every cell, and the last the warp goes to.
constexpr std::int32_t crowded_levels[] = {214, 300, 376, 400};

std::int32_t warp(std::uint8_t byte) {
  if (byte < 128) return 0;
  if (byte < 252) return byte - 126;
  return crowded_levels[byte - 252];
}

double run_length(std::size_t size, std::int32_t level) {
  const double crowd = std::max(1.0, level / crowd_level);
  return std::max(shortest_run, std::min(longest_run, run_per_byte * static_cast<double>(size)) / (crowd * crowd));
}

}  // namespace

Program program_from_bytes(const std::uint8_t* data, std::size_t size) {
  Program program;
  std::size_t at = 0;
  if (at < size) program.start = first_clock + data[at++] * 37.25;
  if (at < size) program.warp = warp(data[at++]);
  if (at < size) program.clock_step = clock_step(data[at++]);
  const double end = program.start + run_length(size, program.warp);
  double clock = program.start;
  for (; at + 1 < size && clock < end; at += 2) {
    clock += pause(data[at]);
    program.keys.push_back(TimedKey{clock, key(data[at + 1])});
  }
  program.stop = std::min(clock + play_on, end);
  return program;
}

}  // namespace long_play
