// What a replay of a recording proves, as the prover process tells it to
// the server: one line of JSON on its standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace verdict {

struct Verdict {
  bool proven = false;
  // Refused: why, and the line of the recording it names (0 for none).
  std::string error;
  int line = 0;
  // Proven: the best finished game of the recording.
  std::int64_t score = 0;
  std::int64_t level = 0;
  std::int64_t food_eaten = 0;
  double game_seconds = 0;
  std::string ended;  // "quit" or "caught"
  int games = 0;      // finished games in the recording
  std::optional<std::int64_t> daily;
  // The recorded clock at the end of each line that gave a reading, in
  // milliseconds: [line, reading]. Asked for by witnessed play only.
  std::vector<std::pair<int, std::int64_t>> clock;
};

std::string to_json(const Verdict& verdict);
// A prover that died or wrote nonsense gives a refusal that says so.
Verdict from_json(const std::string& line);

}  // namespace verdict
