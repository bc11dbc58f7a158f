// gulpquest-make-recordings: real recordings for the server's load tools.
// The long-play player plays each game headless, as a quick player does,
// from level 1 and at the game's own pace; after MINUTES of game time it
// quits (Escape and Y, or N at the game-over question). Every seed gives
// another game, and so another recording.
//
//   gulpquest-make-recordings OUT_DIR COUNT MINUTES [FIRST_SEED]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/server/recording_maker.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("Usage: gulpquest-make-recordings OUT_DIR COUNT MINUTES [FIRST_SEED]\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const int count = std::atoi(argv[2]);
  const double minutes = std::atof(argv[3]);
  const std::uint32_t first = argc > 4 ? static_cast<std::uint32_t>(std::atoll(argv[4])) : 1;
  int made = 0;
  for (std::uint32_t seed = first; made < count && seed < first + count * 4u; ++seed) {
    const std::string text = recording_maker::play(seed, minutes * 60);
    if (text.empty()) continue;
    std::ofstream(folder + "/game-" + std::to_string(seed) + ".rec", std::ios::binary) << text;
    ++made;
  }
  std::printf("%d recordings in %s\n", made, folder.c_str());
  return made == count ? 0 : 1;
}
