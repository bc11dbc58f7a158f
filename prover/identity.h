// What a replay is, as against the bytes that hold it: the command the
// game was started with and every answer it consumed, each key read (none
// too) and each clock reading, in the order it asked. The `front` line,
// check lines, how the steps are written (line ends, blank lines, how a
// run of foreseen answers is counted) and the ending's reading, which the
// game never asked for, change nothing. Its BLAKE2b-256 tells two
// recordings of one game apart from two games.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <string>

namespace identity {

class Answers {
 public:
  explicit Answers(const std::string& command);
  void key(const std::string& key);
  // Held back until the next answer: the last one, the ending's, is left out.
  void reading(std::int64_t milliseconds);
  // Hex BLAKE2b-256 of the canonical form, the ending's reading left out.
  std::string hash();

 private:
  void add(const char* bytes, std::size_t size);
  void settle_reading();

  crypto_generichash_state state_;
  // The canonical form goes to the hash a few kilobytes at a time.
  char pending_[4096];
  std::size_t used_ = 0;
  bool reading_held_ = false;
  std::int64_t held_ms_ = 0;
  std::int64_t last_ms_ = 0;
};

}  // namespace identity
