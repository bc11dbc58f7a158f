/*
 * Answers the game's key reads, clock readings, waits and end from a recording. Questions go
 * through take(), which moves to the next step only when the current one is spent; a step that
 * does not fit the question becomes a divergence naming frame and line. clock(), rest() and pass()
 * share one forecast, so they must follow the order of the recorded game or foreseen readings come
 * out different. peek(), reading_ahead() and ending_reading_ahead() read through copies of the
 * reader and leave its position alone.
 */
#include "recording/replay.h"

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
    case StepKind::check:
      return "a check of the screen";
    case StepKind::end:
      return "the end of the game (status " + std::to_string(step.number) + ")";
  }
  return "";
}

bool gives_reading(StepKind kind) { return kind == StepKind::run || kind == StepKind::clock; }

}  // namespace

// reader_ holds a view of text_, so text_ must be filled first, which the member order in the
// class ensures. A copied Replay would still look into the old text.
Replay::Replay(std::string text) : text_(std::move(text)), reader_(text_) {
  auto header = reader_.header();
  if (Header* read = std::get_if<Header>(&header)) header_ = std::move(*read);
}

bool Replay::advance() {
  auto next = reader_.next();
  Step* step = std::get_if<Step>(&next);
  if (step == nullptr) return false;  // checked text holds no faults: this is its end
  step_ = std::move(*step);
  left_in_run_ = step_.kind == StepKind::run ? step_.number : 0;
  // The remembered step is dropped once the replay reaches its line; keys and checks before that
  // leave it standing.
  if (looked_ahead_ && ahead_ && step_.line >= ahead_->line) {
    looked_ahead_ = false;
    ahead_.reset();
  }
  return true;
}

// A run is spent when its count reaches 0, a key, clock or check step as soon as it is stood on,
// and an end step never, so later questions keep meeting the end. The default step counts as
// spent, so the first take() loads the first line.
bool Replay::used_up() const { return left_in_run_ == 0 && !(step_.kind == StepKind::end && step_.line > 0); }

bool Replay::take() { return !used_up() || advance(); }

Replay::Answer Replay::parted(const std::string& game_asks) {
  return parting("the game " + game_asks + " where the recording has " + what_step_holds(step_));
}

Replay::Answer Replay::parting(const std::string& what) {
  Answer answer;
  answer.outcome = Outcome::diverged;
  answer.why = "the replay parts from the recording at frame " + std::to_string(frames_) + ", line " +
               std::to_string(step_.line) + ": " + what;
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
    // A step counts from the last reading, not from the forecast: last 1000 and step -250 give
    // 750.
    reading = forecast_.last() + step_.number;
    if (reading < 0 || reading > max_milliseconds) {
      answer.outcome = Outcome::diverged;
      answer.why = "line " + std::to_string(step_.line) + ": the clock steps out of its range";
      return answer;
    }
  } else {
    return parted("reads the clock");
  }
  // Only forward movement adds to the play time: a step back takes nothing off, and the first
  // reading has no earlier one to measure from.
  if (read_once_ && reading > forecast_.last()) played_ += reading - forecast_.last();
  read_once_ = true;
  if (played_ > max_play_milliseconds) {
    answer.outcome = Outcome::diverged;
    answer.why = "line " + std::to_string(step_.line) + ": the clock goes on for more than " +
                 std::to_string(max_play_milliseconds / 3'600'000) + " hours of play, more than a recording holds";
    return answer;
  }
  forecast_.read(reading);
  answer.seconds = to_seconds(reading);
  answer.milliseconds = reading;
  answer.line = step_.line;
  return answer;
}

// The next step must be a check line that agrees with the screen.
Replay::Answer Replay::screen_is(std::uint32_t screen, const std::string& game_asks) {
  Answer answer;
  if (!take()) {
    answer.outcome = Outcome::finished;
    return answer;
  }
  if (step_.kind != StepKind::check) return parted(game_asks);
  if (static_cast<std::uint32_t>(step_.number) != screen) return parting("the screen is not the one recorded");
  return answer;
}

Replay::Answer Replay::waited(std::uint32_t screen) {
  waited_ = true;
  if (!checked()) return Answer{};
  return screen_is(screen, "waits for a key");
}

void Replay::rest(double deadline_seconds) { forecast_.rested(deadline_seconds); }

std::optional<Step> Replay::peek() const {
  // A Reader is a view and a few counters, so the copy is cheap and can move on without touching
  // reader_.
  Reader ahead = reader_;
  auto step = ahead.next();
  if (Step* read = std::get_if<Step>(&step)) return *read;
  return std::nullopt;
}

// Older recordings may lack the ending's reading: one reading, foreseen
// or stepped, and then the end.
bool Replay::ending_reading_ahead() const {
  Reader ahead = reader_;
  auto next = [&ahead]() -> std::optional<Step> {
    auto step = ahead.next();
    if (Step* read = std::get_if<Step>(&step)) return *read;
    return std::nullopt;
  };
  const auto is = [](const std::optional<Step>& step, StepKind kind) { return step && step->kind == kind; };
  // The one answer left in the count can be the ending's reading if the end line follows. With
  // more left, used_up() is false and the result is no.
  if (left_in_run_ == 1) return is(next(), StepKind::end);
  if (!used_up()) return false;
  const std::optional<Step> reading = next();
  // "+40" then "end 0" qualifies, and so does "1" then "end 0"; a count of 2 does not, as one
  // answer would be left over.
  const bool one = is(reading, StepKind::clock) || (is(reading, StepKind::run) && reading->number == 1);
  return one && is(next(), StepKind::end);
}

Replay::Answer Replay::end(int code, std::uint32_t screen) {
  Answer answer;
  answer.outcome = Outcome::finished;
  const std::string ends = "ends with status " + std::to_string(code);
  if (checked()) {
    // Every checked recording notes the ending's reading, then its screen.
    const std::optional<Step> next = used_up() ? peek() : step_;
    if (!next) {
      answer.cut_off = true;
      return answer;
    }
    if (!gives_reading(next->kind)) {
      // Moves onto the unfitting step so that the message names it and its line.
      take();
      return parted(ends);
    }
  }
  if (checked() || ending_reading_ahead()) {
    const Answer reading = clock();
    if (reading.outcome != Outcome::answered) return reading;
    answer.seconds = reading.seconds;
    answer.milliseconds = reading.milliseconds;
    answer.line = reading.line;
    answer.timed = true;
  }
  if (checked()) {
    const Answer seen = screen_is(screen, ends);
    if (seen.outcome == Outcome::diverged) return seen;
    // The check just matched is spent, so advance() goes straight for the end line. cut_off marks
    // a text that stops before its check or before that line.
    if (seen.outcome == Outcome::finished || !advance()) {
      answer.cut_off = true;
      return answer;
    }
  } else {
    if (left_in_run_ > 0) return parted(ends);
    if (!take()) return answer;  // cut off just before its end
  }
  if (step_.kind != StepKind::end || step_.number != code) return parted(ends);
  return answer;
}

const std::optional<Step>& Replay::reading_ahead() {
  if (looked_ahead_) return ahead_;
  // Set before the search, so that finding nothing is remembered too and the text is not scanned
  // again at the next wait.
  looked_ahead_ = true;
  Reader ahead = reader_;
  for (;;) {
    auto next = ahead.next();
    Step* step = std::get_if<Step>(&next);
    if (step == nullptr) break;
    if (gives_reading(step->kind) || step->kind == StepKind::end) {
      ahead_ = std::move(*step);
      break;
    }
  }
  return ahead_;
}

std::optional<double> Replay::next_reading() {
  if (left_in_run_ > 0) return to_seconds(forecast_.expected());
  if (step_.kind == StepKind::end && step_.line > 0) return std::nullopt;
  const std::optional<Step>& step = reading_ahead();
  if (!step || step->kind == StepKind::end) return std::nullopt;
  if (step->kind == StepKind::run) return to_seconds(forecast_.expected());
  return to_seconds(forecast_.last() + step->number);
}

// Does at once what key() and clock() would do one by one, but without their tests: the caller
// keeps `answers` below the count left and `milliseconds` no earlier than the last reading. Going
// from 5000 to 9000 adds 4000 to played_.
void Replay::pass(std::int64_t answers, std::int64_t frames, std::int64_t milliseconds) {
  left_in_run_ -= answers;
  frames_ += frames;
  played_ += milliseconds - forecast_.last();
  forecast_.read(milliseconds);
}

std::optional<Replay::Answer> Replay::cut_short() {
  // With answers left in a count, the next reading is a foreseen one and no early end was noted.
  // Otherwise a clock step directly ahead is consumed through clock(), limits included.
  if (!used_up()) return std::nullopt;
  const std::optional<Step> step = peek();
  if (!step || step->kind != StepKind::clock) return std::nullopt;
  return clock();
}

}  // namespace recording
