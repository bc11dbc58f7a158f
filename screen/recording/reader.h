// Reads a recording: its header, then one step of the game per line, and
// plays a checked one back to the game (Replay). A last line without its
// line end was cut off while being written and is left out, so a game cut
// short replays up to its last complete line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "screen/recording/format.h"

namespace recording {

enum class StepKind { run, clock, key, end };

struct Step {
  StepKind kind = StepKind::run;
  std::int64_t number = 0;  // a run's length, a clock step, an end's status
  std::string key;
  int line = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text);

  // The header, or what is wrong with it; the reader then stands on the
  // first step.
  std::variant<Header, Error> header();
  // The next step, nothing at the end, or what is wrong with its line.
  std::variant<std::monostate, Step, Error> next();
  // Whether the text ended in a line cut off, and which.
  std::optional<int> cut_line() const;

 private:
  std::optional<std::string_view> line();

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 0;
  bool ended_ = false;
};

// Reads a whole recording and says what is wrong with it, if anything, so
// that a bad file is turned away before the game starts.
std::variant<Header, Error> check(std::string_view text);

class Replay {
 public:
  enum class Outcome {
    answered,  // key or seconds hold the answer
    diverged,  // the game asked what the recording does not hold; see why
    finished,  // the recording ends here: it was cut off, or the game ended
  };
  struct Answer {
    Outcome outcome = Outcome::answered;
    std::string key;
    double seconds = 0;
    std::string why;
    bool timed = false;  // an end whose recording notes when the game ended (seconds)
  };

  // The text must have passed check().
  explicit Replay(std::string text);
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  const Header& header() const { return header_; }
  Answer key();
  Answer clock();
  void rest(double deadline_seconds);
  void waited();  // the game waited for a key: the next read must give one
  // The game ends with `code`: finished when the recording agrees (or
  // ends there), diverged when it goes on or ended otherwise. A recording
  // notes the moment its game ended as one more reading before its end
  // line (older ones do not): the answer is then timed.
  Answer end(int code);

  // The clock reading the recording gives next, as far as it can be told
  // from here: the first clock step ahead, or the forecast where a count of
  // foreseen answers comes first. None where the recording ends first.
  // A replay's viewer keeps the screen up until then wherever the game
  // rests or waits.
  std::optional<double> next_reading() const;

  // After a rest that keys may end: the moment a key ended it early, where
  // the recording notes one (a clock step straight after the rest), taken
  // as a reading. None where the rest ran to its deadline, or the
  // recording is older than such notes.
  std::optional<Answer> cut_short();

  int frame() const { return frames_; }  // key reads so far
  int line() const { return step_.line; }

 private:
  bool advance();  // false at the end of the text
  bool take();     // stands on the step that answers next
  Answer parted(const std::string& game_asks);
  bool ending_reading_ahead() const;

  std::string text_;
  Reader reader_;
  Header header_;
  Forecast forecast_;
  Step step_;
  std::int64_t left_in_run_ = 0;
  int frames_ = 0;
  bool waited_ = false;
};

}  // namespace recording
