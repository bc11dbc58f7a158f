/*
 * Parses recording text line by line into a header and steps, then replays those steps as answers
 * to the game's key reads and clock readings. check() runs a Reader over the whole text first, and
 * Replay counts on that, treating a fault met later as the end. Replay keeps one current step and
 * what is left of its count; key(), clock() and end() move it on through take(). Questions about
 * what lies ahead are put to a copy of the Reader, so they use up nothing.
 */
#include "screen/recording/reader.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace recording {
namespace {

// header() refuses a recording whose front end is not listed here, so a new front end needs its
// name added before its recordings can be read.
constexpr std::string_view front_ends[] = {"window", "terminal", "headless", "web"};

Error fault(int line, const std::string& message) { return Error{line, message}; }

// Decimal digits only, no sign, at most `limit`.
std::optional<std::int64_t> parse_number(std::string_view text, std::int64_t limit) {
  // Eighteen digits fit in 64 bits, so the conversion cannot overflow. A leading zero is refused,
  // but a lone 0 is a number: 7 and 0 pass, 07 does not.
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character it cannot use, so comparing `end` is
  // what refuses "12x".
  if (error != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
  return value;
}

std::string shown(std::string_view line) {
  constexpr std::size_t longest = 24;
  // The line is cut before it is escaped, so the cut cannot split an escape; the quoted text may
  // therefore be longer than 24 characters.
  const std::string text = escape_text(line.substr(0, longest));
  return "\"" + text + (line.size() > longest ? "...\"" : "\"");
}

// The first characters choose the form, and keys are tried last, so a line that starts with a
// digit, a sign or "end " is not read as a key. `text` must not be empty, which next() sees to by
// skipping blank lines. The monostate is there only so that next() can return this result as it
// is.
std::variant<std::monostate, Step, Error> parse_step(std::string_view text, int line) {
  Step step;
  step.line = line;
  if (text[0] >= '0' && text[0] <= '9') {
    const std::optional<std::int64_t> run = parse_number(text, max_run);
    // A count of 0 must not get through: take() would stand on it as a step that answers, and
    // key() or clock() would count it down to -1.
    if (!run || *run == 0) return fault(line, shown(text) + " is not a count from 1 to " + std::to_string(max_run));
    step.kind = StepKind::run;
    step.number = *run;
    return step;
  }
  if (text[0] == '+' || text[0] == '-') {
    const std::optional<std::int64_t> change = parse_number(text.substr(1), max_milliseconds);
    if (!change) return fault(line, shown(text) + " is not a clock step in milliseconds");
    step.kind = StepKind::clock;
    step.number = text[0] == '-' ? -*change : *change;
    return step;
  }
  if (text.substr(0, 4) == "end ") {
    const std::optional<std::int64_t> code = parse_number(text.substr(4), 255);
    if (!code) return fault(line, shown(text) + " is not an end with a status from 0 to 255");
    step.kind = StepKind::end;
    step.number = *code;
    return step;
  }
  if (std::optional<std::string> key = parse_key_line(text)) {
    step.kind = StepKind::key;
    step.key = std::move(*key);
    return step;
  }
  return fault(line, shown(text) + " is not a key the game can read, a clock step or a count");
}

// "name value" with the value's escapes undone.
std::variant<std::string, Error> field(std::optional<std::string_view> text, int line, std::string_view name) {
  const std::string expected = "a line \"" + std::string(name) + " ...\"";
  if (!text) return fault(line, "the recording ends in its header, where " + expected + " should be");
  // The space belongs to the match, so "game " gives an empty value while "game" alone is refused.
  // It also keeps the substr() below within the text.
  if (text->substr(0, name.size() + 1) != std::string(name) + " ") {
    return fault(line, shown(*text) + " is not " + expected);
  }
  std::optional<std::string> value = unescape_text(text->substr(name.size() + 1));
  if (!value) return fault(line, "the " + std::string(name) + " holds a code that is not written as %HH");
  return std::move(*value);
}

}  // namespace

// Only a view is kept: the text must outlive the reader and its copies.
Reader::Reader(std::string_view text) : text_(text) {}

std::optional<std::string_view> Reader::line() {
  // Without a line end ahead nothing moves, so further calls also return nothing and the cut-off
  // rest stays in place for cut_line().
  const std::size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = text_.substr(at_, end - at_);
  at_ = end + 1;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a mailer's line ends
  return line;
}

std::optional<int> Reader::cut_line() const {
  // This tells something only once the complete lines are read. With "5\nab", the first line()
  // leaves line_ at 1 and "ab" unread, so the answer is 2.
  if (text_.find('\n', at_) != std::string_view::npos || at_ >= text_.size()) return std::nullopt;
  return line_ + 1;
}

std::variant<Header, Error> Reader::header() {
  const std::optional<std::string_view> first = line();
  const std::string magic_line = std::string(magic) + " ";
  if (!first || first->substr(0, magic_line.size()) != magic_line) {
    return fault(1, "this is not a Gulpquest recording (it does not start with \"" + std::string(magic) + "\")");
  }
  const std::string_view version = first->substr(magic_line.size());
  // The version is compared as text and before any field is read, so a recording in another format
  // is reported as such and not as a bad header line.
  if (version != std::to_string(format_version)) {
    return fault(1, "the recording is in format version " + escape_text(version.substr(0, 16)) +
                        "; this Gulpquest reads version " + std::to_string(format_version));
  }
  Header header;
  // Values and names are paired by index, and their order is the order the lines must have in the
  // file.
  std::string* values[] = {&header.game_version, &header.front_end, &header.command};
  constexpr std::string_view names[] = {"game", "front", "command"};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string_view> text = line();
    auto value = field(text, line_ + (text ? 0 : 1), names[i]);
    if (auto* error = std::get_if<Error>(&value)) return *error;
    *values[i] = std::move(std::get<std::string>(value));
  }
  bool known = false;
  for (const std::string_view name : front_ends) known = known || header.front_end == name;
  if (!known) return fault(3, "\"" + escape_text(header.front_end) + "\" is not a front end of the game");
  return header;
}

std::variant<std::monostate, Step, Error> Reader::next() {
  std::optional<std::string_view> text = line();
  while (text && text->empty()) text = line();  // blank lines a mailer may add
  if (!text) return std::monostate{};
  // Only blank lines or a cut-off last line may follow the end. ended_ is copied with the reader,
  // so looking ahead keeps this rule too.
  if (ended_) return fault(line_, "a line after the end of the game");
  auto step = parse_step(*text, line_);
  if (const Step* parsed = std::get_if<Step>(&step)) ended_ = parsed->kind == StepKind::end;
  return step;
}

std::variant<Header, Error> check(std::string_view text) {
  if (text.size() > max_file_bytes) {
    return fault(0, "the file is larger than " + std::to_string(max_file_bytes >> 20) + " MB, more than a recording");
  }
  // Lines are checked for length as a whole first: a hostile file has no
  // way to make a step hold more than a line.
  int line = 1;
  std::size_t start = 0;
  // `i` runs one past the last byte so that a last line without its line end is measured too. A
  // line of exactly max_line_bytes passes, and a '\r' counts towards it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    if (i - start > max_line_bytes) {
      return fault(line, "the line is longer than " + std::to_string(max_line_bytes) + " bytes");
    }
    ++line;
    start = i + 1;
  }
  Reader reader(text);
  std::variant<Header, Error> header = reader.header();
  if (std::holds_alternative<Error>(header)) return header;
  for (;;) {
    auto step = reader.next();
    if (auto* error = std::get_if<Error>(&step)) return *error;
    // A recording without an end line passes as well, since a game cut short has none.
    if (std::holds_alternative<std::monostate>(step)) return header;
  }
}

}  // namespace recording

// The replay: answers the game from a checked recording.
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

// reader_ views text_ itself, not the argument, so text_ must stay declared before reader_. A
// copied Replay would have a reader on the other one's text, which is why copying is deleted.
Replay::Replay(std::string text) : text_(std::move(text)), reader_(text_) {
  auto header = reader_.header();
  if (Header* read = std::get_if<Header>(&header)) header_ = std::move(*read);
}

// At the end of the text step_ keeps the last step, so line() still tells where the replay stood.
bool Replay::advance() {
  auto next = reader_.next();
  if (Step* step = std::get_if<Step>(&next)) {
    step_ = std::move(*step);
    left_in_run_ = step_.kind == StepKind::run ? step_.number : 0;
    return true;
  }
  return false;  // checked text holds no faults: this is its end
}

bool Replay::take() {
  // A count stays current until its answers are used, and an end step is not used up at all; a key
  // or clock step answers once. With "2" then "+5", two questions take the count to 0 and the
  // third moves on to "+5".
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
  // Counted before the answer is sought, so the first read is frame 1 in a message from parted().
  ++frames_;
  Answer answer;
  if (!take()) {
    answer.outcome = Outcome::finished;
    return answer;
  }
  // The mark is cleared by this read whatever the step holds, so a wait binds only the read that
  // follows it.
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
  // Key reads and clock readings draw on the same count, in the order the game asks; here a
  // counted answer is the forecast's reading.
  std::int64_t reading = forecast_.expected();
  if (step_.kind == StepKind::run) {
    --left_in_run_;
  } else if (step_.kind == StepKind::clock) {
    // A step counts from last(), not from the forecast: with last() at 1000, "-16" gives 984.
    // check() limits each step but not their sum, so the range is tested here.
    reading = forecast_.last() + step_.number;
    if (reading < 0 || reading > max_milliseconds) {
      answer.outcome = Outcome::diverged;
      answer.why = "line " + std::to_string(step_.line) + ": the clock steps out of its range";
      return answer;
    }
  } else {
    return parted("reads the clock");
  }
  // Foreseen or stepped, the forecast must hear of each reading given, because the next step and
  // the next forecast start from it.
  forecast_.read(reading);
  answer.seconds = to_seconds(reading);
  return answer;
}

void Replay::waited() { waited_ = true; }

// A rest uses up no step; only the forecast learns of the deadline.
void Replay::rest(double deadline_seconds) { forecast_.rested(deadline_seconds); }

// Tells an ending's extra reading from ordinary play: true for "1" or "+40" directly before the
// end line, false for "2", which holds one answer too many. It works on a copy, so end() still has
// to take the reading.
bool Replay::ending_reading_ahead() const {
  Reader ahead = reader_;
  auto next = [&ahead]() -> std::optional<Step> {
    auto step = ahead.next();
    if (Step* read = std::get_if<Step>(&step)) return *read;
    return std::nullopt;
  };
  const auto is = [](const std::optional<Step>& step, StepKind kind) { return step && step->kind == kind; };
  if (left_in_run_ == 1) return is(next(), StepKind::end);
  if (left_in_run_ > 1 || (step_.kind == StepKind::end && step_.line > 0)) return false;
  // One reading, foreseen or stepped, and then the end.
  const std::optional<Step> reading = next();
  const bool one = is(reading, StepKind::clock) || (is(reading, StepKind::run) && reading->number == 1);
  return one && is(next(), StepKind::end);
}

Replay::Answer Replay::end(int code) {
  Answer answer;
  answer.outcome = Outcome::finished;
  if (ending_reading_ahead()) {
    // Taken through clock() so that the count and the forecast move on and take() below then
    // reaches the end line. A reading out of range is passed on as the divergence it is.
    const Answer reading = clock();
    if (reading.outcome != Outcome::answered) return reading;
    answer.seconds = reading.seconds;
    answer.timed = true;
  }
  const std::string ends = "ends with status " + std::to_string(code);
  if (left_in_run_ > 0) return parted(ends);
  if (!take()) return answer;  // cut off just before its end
  if (step_.kind != StepKind::end || step_.number != code) return parted(ends);
  return answer;
}

std::optional<double> Replay::next_reading() const {
  if (left_in_run_ > 0) return to_seconds(forecast_.expected());
  if (step_.kind == StepKind::end && step_.line > 0) return std::nullopt;
  Reader ahead = reader_;
  // Only key steps are passed over, as they do not move the clock: with last() at 2000, a key and
  // then "+30" give the reading 2030. The range is left to clock(), which later takes the step.
  for (;;) {
    auto next = ahead.next();
    const Step* step = std::get_if<Step>(&next);
    if (step == nullptr || step->kind == StepKind::end) return std::nullopt;
    if (step->kind == StepKind::run) return to_seconds(forecast_.expected());
    if (step->kind == StepKind::clock) return to_seconds(forecast_.last() + step->number);
  }
}

std::optional<Replay::Answer> Replay::cut_short() {
  if (left_in_run_ > 0 || (step_.kind == StepKind::end && step_.line > 0)) return std::nullopt;
  Reader ahead = reader_;
  auto next = ahead.next();
  const Step* step = std::get_if<Step>(&next);
  // Only the step directly ahead counts. Anything else is left untouched for the game's next
  // question, and a clock step is then really taken by clock(), range check included.
  if (step == nullptr || step->kind != StepKind::clock) return std::nullopt;
  return clock();
}

}  // namespace recording
