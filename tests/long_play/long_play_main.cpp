// Long play from the command line, for runs longer than a test suite wants:
//   long_play FIRST_SEED SEEDS MINUTES_EACH
// prints what the runs went through; a failing run writes its script to
// long_play_failure_SEED.txt and the program ends with 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/long_play/driver.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: long_play FIRST_SEED SEEDS MINUTES_EACH\n");
    return 2;
  }
  const auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long seeds = std::strtol(argv[2], nullptr, 10);
  const double minutes = std::strtod(argv[3], nullptr);
  long_play::Tally all;
  int failures = 0;
  for (long i = 0; i < seeds; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    const long_play::Outcome outcome = long_play::drive(seed, minutes * 60);
    long_play::add(all, outcome.tally);
    if (outcome.fault.empty()) continue;
    ++failures;
    const std::string file = long_play::write_failure(seed, outcome.script);
    std::printf("seed %u: %s\n  script: %s\n", seed, outcome.fault.c_str(), file.c_str());
  }
  std::printf(
      "%.2f hours of game time, %lld frames, %lld keys, %d programs, %d games, %d catches, %d bombs that killed "
      "(%d monsters), %d levels cleared, %d quits, game over: %d again, %d ended; highest level %d; %d failing runs\n",
      all.seconds / 3600, static_cast<long long>(all.frames), static_cast<long long>(all.keys), all.programs, all.games,
      all.catches, all.killing_blasts, all.monsters_killed, all.level_clears, all.quits, all.games_over_again,
      all.games_over_ended, all.highest_level, failures);
  return failures == 0 ? 0 : 1;
}
