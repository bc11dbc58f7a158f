// What a replay of a recording proves, as the prover process tells it to
// the server: one line of JSON on its standard output. The server links
// this alone of the prover, to read that line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace verdict {

enum class Outcome {
  proven,         // the replay shows a finished game
  refused,        // the recording's fault: not a recording, parts from its replay, past the CPU limit
  server_failed,  // the server's: a prover killed, not started, without its filter, or talking nonsense
};

// The state of the game where a level began or ended.
struct Moment {
  std::int64_t score = 0;
  std::int64_t lives = 0;
  double seconds = 0;  // game time since the first frame of the game's first level
};

// One go at a level, from its first frame to its end.
struct Mark {
  std::int64_t level = 0;
  Moment start;
  Moment end;
  std::string ended;  // "cleared", "caught", "quit" or "game over"
};

struct Verdict {
  Outcome outcome = Outcome::refused;
  // The same as outcome == Outcome::proven, for the callers that tell only
  // proven from not.
  bool proven = false;
  // Not proven: why, and the line of the recording it names (0 for none).
  std::string error;
  int line = 0;
  // Proven: the best finished game of the recording.
  std::int64_t score = 0;
  std::int64_t level = 0;
  std::int64_t food_eaten = 0;
  double game_seconds = 0;  // by the replay's clock, first frame to last; never negative
  std::string ended;        // "quit" or "caught"
  int games = 0;            // finished games in the recording
  std::optional<std::int64_t> daily;
  std::string command;      // the recording's command header, as the game read it
  std::string identity;     // hex BLAKE2b-256 of what the replay is (prover/identity.h)
  std::vector<Mark> marks;  // the best game's levels, in order
  // The recorded clock at the end of each line that gave a reading, in
  // milliseconds: [line, reading]. Asked for by witnessed play only.
  std::vector<std::pair<int, std::int64_t>> clock;
};

Verdict refused(std::string why, int line = 0);
Verdict server_failed(std::string why);

std::string to_json(const Verdict& verdict);
// The marks as the store keeps them: [{"level", "start": [score, lives,
// seconds], "end": [...], "ended"}, ...].
std::string marks_text(const std::vector<Mark>& marks);
// A line that is not a verdict gives a server failure that says so.
Verdict from_json(const std::string& line);

}  // namespace verdict
