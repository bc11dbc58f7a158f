// The game's chance: a 15-bit generator whose sequence for a seed is the same
// on every machine, so a seed and a key script replay a game exactly.
#include <cmath>
#include <limits>
#include <random>

#include "screen/daily.h"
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

// A daily or seeded game takes each layout's seed from daily.h, which
// knows nothing of the generator; any other game takes the clock's.
void seed_layout(std::int32_t level) {
  const auto seed = daily::next_layout(level);
  seed_random(seed ? *seed : clock_seconds());
}

double random_unit() { return next_value() / 32768.0; }
