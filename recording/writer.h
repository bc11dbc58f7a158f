// Turns what the game learns into the lines of a recording. It only builds
// text: whoever owns the file takes the complete lines and writes them.
#pragma once

#include <cstdint>
#include <string>

#include "recording/format.h"

namespace recording {

class Writer {
 public:
  explicit Writer(const Header& header);

  void key(const std::string& key);  // what read_key() gave, "" included
  // A reading in seconds; returns it as whole milliseconds, as recorded.
  double clock(double seconds);
  void rest(double deadline_seconds);  // a rest or pause before the next reading
  // A rest that keys may end ended early, at `seconds`: noted as a clock
  // step, so that a replay shows what follows at that moment. Nothing is
  // noted where the forecast already says it.
  void cut_short(double seconds);
  // The screen's hash where the game waits for a key, and at its end.
  void check(std::uint32_t screen);
  void end(int code);

  // Ends the run of foreseen answers still counting, so that everything
  // so far is in complete lines.
  void close_run();
  // The complete lines not yet taken.
  std::string take();
  std::int64_t last_reading() const { return forecast_.last(); }

 private:
  void line(const std::string& text);
  void foreseen();

  Forecast forecast_;
  std::int64_t run_ = 0;
  std::string pending_;
};

}  // namespace recording
