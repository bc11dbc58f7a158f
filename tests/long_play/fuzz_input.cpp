#include "tests/long_play/fuzz_input.h"

#include <string>

#include "tests/long_play/key_kinds.h"

namespace long_play {
namespace {

constexpr double first_clock = 1000;
constexpr double play_on = 5;        // seconds of play after the last key
constexpr double longest_run = 120;  // of game time, whatever the input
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

std::int32_t warp(std::uint8_t byte) { return byte < 128 ? 0 : 1 + (byte - 128) * 400 / 128; }

}  // namespace

Program program_from_bytes(const std::uint8_t* data, std::size_t size) {
  Program program;
  std::size_t at = 0;
  if (at < size) program.start = first_clock + data[at++] * 37.25;
  if (at < size) program.warp = warp(data[at++]);
  if (at < size) program.clock_step = clock_step(data[at++]);
  double clock = program.start;
  for (; at + 1 < size && clock < program.start + longest_run; at += 2) {
    clock += pause(data[at]);
    program.keys.push_back(TimedKey{clock, key(data[at + 1])});
  }
  program.stop = clock + play_on;
  return program;
}

}  // namespace long_play
