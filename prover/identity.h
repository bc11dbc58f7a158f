// What a replay is, as against the bytes that hold it: the command the
// game was started with and every answer it consumed, each key read (none
// too) and each clock reading, in the order it asked. The `front` line,
// check lines, how the steps are written (line ends, blank lines, how a
// run of foreseen answers is counted) and the ending's reading, which the
// game never asked for, change nothing. Its BLAKE2b-256 tells two
// recordings of one game apart from two games.
#pragma once

#include <cstdint>
#include <string>

namespace identity {

class Answers {
 public:
  explicit Answers(const std::string& command);
  void key(const std::string& key);
  void reading(std::int64_t milliseconds);
  // The last reading was the ending's: it is left out.
  void drop_last_reading();
  // Hex BLAKE2b-256 of the canonical form.
  std::string hash() const;

 private:
  std::string canonical_;
  std::size_t last_reading_at_ = std::string::npos;
};

}  // namespace identity
