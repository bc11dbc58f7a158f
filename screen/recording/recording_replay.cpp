/*
 * Answers the game's key reads, clock readings and final status from the steps of a recording.
 * key(), clock() and end() go through take(), which stays on a run with answers left or on the end
 * step and otherwise reads the next step; a step of the wrong kind becomes a diverged answer
 * through parted(). The forecast takes in readings and rests alike, so rest() must be called where
 * the recorded game rested.
 */
#include "screen/recording/recording_replay.h"

#include <string>
#include <utility>
#include <variant>

namespace recording {
namespace {

std::string what_step_holds(const Step& step) {
  switch (step.kind) {
    case StepKind::run:
      return "a count of foreseen answers";
    case StepKind::clock:
      return "a clock reading";
    case StepKind::key:
      return "the key " + key_line(step.key);
    case StepKind::end:
      return "the end of the game (status " + std::to_string(step.number) + ")";
  }
  return "";
}

}  // namespace

// text_ is declared before reader_, so the reader is built on the member and not on the moved-from
// argument.
Replay::Replay(std::string text) : text_(std::move(text)), reader_(text_) {
  auto header = reader_.header();
  if (Header* read = std::get_if<Header>(&header)) header_ = std::move(*read);
}

bool Replay::advance() {
  auto next = reader_.next();
  if (Step* step = std::get_if<Step>(&next)) {
    step_ = std::move(*step);
    // A run of 3 answers three reads, keys and clock readings counted together; other kinds leave
    // 0, so the next take() moves on.
    left_in_run_ = step_.kind == StepKind::run ? step_.number : 0;
    return true;
  }
  return false;  // checked text holds no faults: this is its end
}

bool Replay::take() {
  // The end step is never left: a key read there diverges, while text that runs out without an end
  // step gives finished.
  if (left_in_run_ > 0 || (step_.kind == StepKind::end && step_.line > 0)) return true;
  return advance();
}

Replay::Answer Replay::parted(const std::string& game_asks) {
  Answer answer;
  answer.outcome = Outcome::diverged;
  answer.why = "the replay parts from the recording at frame " + std::to_string(frames_) + ", line " +
               std::to_string(step_.line) + ": the game " + game_asks + " where the recording has " +
               what_step_holds(step_);
  if (header_.game_version != GULPQUEST_VERSION) {
    answer.why += " (it was recorded by Gulpquest " + header_.game_version + ", this is " GULPQUEST_VERSION ")";
  }
  return answer;
}

Replay::Answer Replay::key() {
  ++frames_;
  Answer answer;
  if (!take()) {
    answer.outcome = Outcome::finished;
    return answer;
  }
  // Cleared whatever the step turns out to be, so a wait binds just the next key read.
  const bool waited = std::exchange(waited_, false);
  if (step_.kind == StepKind::run) {
    // A wait for a key ends only once one waits, and nothing else takes it.
    if (waited) return parted("reads the key it waited for");
    --left_in_run_;
    return answer;  // no key
  }
  if (step_.kind != StepKind::key) return parted("reads a key");
  answer.key = step_.key;
  return answer;
}

Replay::Answer Replay::clock() {
  Answer answer;
  if (!take()) {
    answer.outcome = Outcome::finished;
    return answer;
  }
  std::int64_t reading = forecast_.expected();
  if (step_.kind == StepKind::run) {
    --left_in_run_;
  } else if (step_.kind == StepKind::clock) {
    // A clock step counts from the last reading, not from the forecast: 1200 ms and a step of 50
    // give 1250.
    reading = forecast_.last() + step_.number;
    if (reading < 0 || reading > max_milliseconds) {
      answer.outcome = Outcome::diverged;
      answer.why = "line " + std::to_string(step_.line) + ": the clock steps out of its range";
      return answer;
    }
  } else {
    return parted("reads the clock");
  }
  forecast_.read(reading);
  answer.seconds = to_seconds(reading);
  return answer;
}

void Replay::waited() { waited_ = true; }

void Replay::rest(double deadline_seconds) { forecast_.rested(deadline_seconds); }

Replay::Answer Replay::end(int code) {
  Answer answer;
  answer.outcome = Outcome::finished;
  const std::string ends = "ends with status " + std::to_string(code);
  if (left_in_run_ > 0) return parted(ends);
  if (!take()) return answer;  // cut off just before its end
  if (step_.kind != StepKind::end || step_.number != code) return parted(ends);
  return answer;
}

}  // namespace recording
