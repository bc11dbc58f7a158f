// Plays a checked recording back to the game: every key read and clock
// reading is answered from it, in order, and a recording of format
// version 2 also holds the screen at every wait for a key and at the end,
// which the replay must show alike (check lines).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "recording/format.h"
#include "recording/reader.h"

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
    std::int64_t milliseconds = 0;  // the same reading, as recorded
    int line = 0;                   // of the step that gave a reading
    std::string why;
    bool timed = false;  // an end whose recording notes when the game ended (seconds)
    // An end where a checked recording stops before its end line: the
    // game's last screen was never checked.
    bool cut_off = false;
  };

  // The text must have passed check().
  explicit Replay(std::string text);
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  const Header& header() const { return header_; }
  // Whether the recording notes the screen at every wait and at the end
  // (format version 2): a replay that ran to its end then showed the game
  // that was recorded.
  bool checked() const { return reader_.version() >= 2; }

  Answer key();
  Answer clock();
  void rest(double deadline_seconds);
  // The game waits for a key, showing the screen of hash `screen`
  // (cells::hash()): a checked recording must note that screen here. The
  // next read must give a key.
  Answer waited(std::uint32_t screen);
  // The game ends with `code`: finished when the recording agrees (or
  // ends there), diverged when it goes on or ended otherwise. A recording
  // notes the moment its game ended as one more reading before its end
  // line (older ones do not): the answer is then timed. A checked one then
  // notes the last screen, `screen`.
  Answer end(int code, std::uint32_t screen);

  // The clock reading the recording gives next, as far as it can be told
  // from here: the first clock step ahead, or the forecast where a count of
  // foreseen answers comes first. None where the recording ends first.
  // A replay's viewer keeps the screen up until then wherever the game
  // rests or waits.
  std::optional<double> next_reading();

  // After a rest that keys may end: the moment a key ended it early, where
  // the recording notes one (a clock step straight after the rest), taken
  // as a reading. None where the rest ran to its deadline, or the
  // recording is older than such notes.
  std::optional<Answer> cut_short();

  // Foreseen answers the count stood on has still to give, 0 where none.
  std::int64_t foreseen_left() const { return left_in_run_; }
  const Forecast& forecast() const { return forecast_; }
  // Milliseconds the clock may still go forward (max_play_milliseconds).
  std::int64_t clock_left() const { return max_play_milliseconds - played_; }
  // Frames passed over at once (idle_frames.h): `answers` of the count's
  // foreseen answers, fewer than it has left, of which `frames` key reads;
  // the last reading `milliseconds`.
  void pass(std::int64_t answers, std::int64_t frames, std::int64_t milliseconds);

  std::int64_t frame() const { return frames_; }  // key reads so far
  int line() const { return step_.line; }
  int last_line() const { return reader_.lines(); }  // the last whole line read

 private:
  bool advance();        // false at the end of the text
  bool take();           // stands on the step that answers next
  bool used_up() const;  // the step stood on has answered already
  Answer parted(const std::string& game_asks);
  Answer parting(const std::string& what);
  Answer screen_is(std::uint32_t screen, const std::string& game_asks);
  std::optional<Step> peek() const;  // the step after the one stood on
  bool ending_reading_ahead() const;
  const std::optional<Step>& reading_ahead();

  std::string text_;
  Reader reader_;
  Header header_;
  Forecast forecast_;
  Step step_;
  std::int64_t left_in_run_ = 0;
  std::int64_t frames_ = 0;
  bool read_once_ = false;
  std::int64_t played_ = 0;  // how far the clock has gone forward since its first reading
  bool waited_ = false;
  // The first step past the one stood on that gives a reading or ends the
  // game, once looked for: kept until the replay gets there, so that the
  // many keys a question may read before the next reading are looked
  // through once, not at every wait. None where the text ends first.
  bool looked_ahead_ = false;
  std::optional<Step> ahead_;
};

}  // namespace recording
