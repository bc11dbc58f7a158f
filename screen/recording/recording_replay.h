// Plays a checked recording back to the game: each key read and clock
// reading gets the answer the recording holds, or the replay says where
// the game and the recording part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/recording/recording_format.h"
#include "screen/recording/recording_reader.h"

namespace recording {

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
  // ends there), diverged when it goes on or ended otherwise.
  Answer end(int code);

  int frame() const { return frames_; }  // key reads so far
  int line() const { return step_.line; }

 private:
  bool advance();  // false at the end of the text
  bool take();     // stands on the step that answers next
  Answer parted(const std::string& game_asks);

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
