/*
 * Builds recording lines in pending_ until take() hands them over. Foreseen answers only raise
 * run_; close_run() writes that count before a line of another kind, which keeps events in order.
 */
#include "recording/writer.h"

#include <string>
#include <utility>

namespace recording {

Writer::Writer(const Header& header) {
  line(std::string(magic) + " " + std::to_string(format_version));
  line("game " + escape_text(header.game_version));
  line("front " + escape_text(header.front_end));
  line("command " + escape_text(header.command));
}

void Writer::line(const std::string& text) {
  pending_ += text;
  pending_ += '\n';
}

// No key, or the reading the forecast gave: counted, not written.
void Writer::foreseen() {
  // Closing at max_run keeps the count within what parse_step accepts.
  if (++run_ == max_run) close_run();
}

void Writer::close_run() {
  if (run_ == 0) return;
  line(std::to_string(run_));
  run_ = 0;
}

void Writer::key(const std::string& key) {
  if (key.empty()) {
    foreseen();
    return;
  }
  close_run();
  line(key_line(key));
}

double Writer::clock(double seconds) {
  const std::int64_t reading = to_milliseconds(seconds);
  // Compared in whole milliseconds. With a last reading of 1000, an unforeseen 1040 is written as
  // "+40".
  if (reading == forecast_.expected()) {
    foreseen();
  } else {
    close_run();
    const std::int64_t step = reading - forecast_.last();
    line((step < 0 ? "-" : "+") + std::to_string(step < 0 ? -step : step));
  }
  forecast_.read(reading);
  // The rounded value goes back so that the game works with the same reading a replay gives.
  return to_seconds(reading);
}

void Writer::rest(double deadline_seconds) { forecast_.rested(deadline_seconds); }

void Writer::cut_short(double seconds) {
  if (to_milliseconds(seconds) != forecast_.expected()) clock(seconds);
}

void Writer::check(std::uint32_t screen) {
  close_run();
  line(check_line(screen));
}

// For a checked recording Replay::end() expects a reading and a check before this line, so the
// caller notes both first.
void Writer::end(int code) {
  close_run();
  line("end " + std::to_string(code));
}

std::string Writer::take() { return std::exchange(pending_, std::string()); }

}  // namespace recording
