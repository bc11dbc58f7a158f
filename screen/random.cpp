// The game's chance: a 15-bit generator whose sequence for a seed is the same
// on every machine, so a seed and a key script replay a game exactly.
#include <cmath>
#include <limits>
#include <random>

#include "screen/screen.h"

namespace {

std::minstd_rand generator;

int next_value() { return static_cast<int>((generator() >> 8) & 0x7FFF); }

}  // namespace

void seed_random(double seconds) {
  double whole = std::trunc(seconds);
  if (!(whole >= 0 && whole <= std::numeric_limits<std::uint32_t>::max())) whole = 0;  // NaN too
  generator.seed(static_cast<std::uint_fast32_t>(whole));
  next_value();
}

double random_unit() { return next_value() / 32768.0; }
