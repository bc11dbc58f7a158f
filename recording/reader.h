// Reads a recording: its header, then one step of the game per line. A
// last line without its line end was cut off while being written and is
// left out, so a game cut short replays up to its last complete line (the
// replay itself is replay.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "recording/format.h"

namespace recording {

enum class StepKind { run, clock, key, check, end };

struct Step {
  StepKind kind = StepKind::run;
  std::int64_t number = 0;  // a run's length, a clock step, a screen's hash, an end's status
  std::string key;
  int line = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text);

  // The header, or what is wrong with it; the reader then stands on the
  // first step.
  std::variant<Header, Error> header();
  // The format version the header gave (0 before it is read).
  int version() const { return version_; }
  // The next step, nothing at the end, or what is wrong with its line.
  std::variant<std::monostate, Step, Error> next();
  // Whether the text ended in a line cut off, and which.
  std::optional<int> cut_line() const;
  // Whole lines read so far, blank ones included.
  int lines() const { return line_; }
  // Whether the steps read so far ended with the game's end.
  bool ended() const { return ended_; }

 private:
  std::optional<std::string_view> line();
  std::optional<std::string_view> filled_line();  // past blank lines

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 0;
  int version_ = 0;
  bool ended_ = false;
};

// Reads a whole recording and says what is wrong with it, if anything, so
// that a bad file is turned away before the game starts.
std::variant<Header, Error> check(std::string_view text);

}  // namespace recording
