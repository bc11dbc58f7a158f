/*
 * Turns the text of a recording into a Header and then into Steps, keeping its position, line
 * count, version and ended mark between calls. header() has to come first, since it sets the
 * version that next() hands to parse_step. Lines come from line(), which gives nothing for a tail
 * without a line end; cut_line() tells such a tail from a plain end. check() runs a reader over
 * the whole text and returns the first fault it finds, else the header.
 */
#include "recording/reader.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace recording {
namespace {

constexpr std::string_view front_ends[] = {"window", "terminal", "headless", "web"};

Error fault(int line, const std::string& message) { return Error{line, message}; }

constexpr std::string_view header_cut = "the recording ends in its header, in a line without its line end";

// Decimal digits only, no sign, at most `limit`.
std::optional<std::int64_t> parse_number(std::string_view text, std::int64_t limit) {
  // Eighteen digits always fit in 64 bits, so the conversion cannot overflow. A leading zero is
  // refused: "0" passes, "07" does not.
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
  return value;
}

std::string shown(std::string_view line) {
  constexpr std::size_t longest = 24;
  // The cut is made on raw bytes before escaping, so it never splits an escape. A 30-byte line
  // shows its first 24 bytes and then dots.
  const std::string text = escape_text(line.substr(0, longest));
  return "\"" + text + (line.size() > longest ? "...\"" : "\"");
}

std::variant<std::monostate, Step, Error> parse_step(std::string_view text, int line, int version) {
  Step step;
  step.line = line;
  if (text.substr(0, 6) == "check ") {
    const std::optional<std::uint32_t> screen = parse_check_line(text);
    if (!screen) return fault(line, shown(text) + " is not a check of the screen (8 lower-case hex digits)");
    if (version < 2) return fault(line, "a check of the screen, which only format version 2 holds");
    step.kind = StepKind::check;
    step.number = *screen;
    return step;
  }
  // Indexing the first character relies on a non-empty line, which filled_line() provides. A line
  // that opens with a digit is a count or a fault and never reaches parse_key_line.
  if (text[0] >= '0' && text[0] <= '9') {
    const std::optional<std::int64_t> run = parse_number(text, max_run);
    // A count of 0 would leave Replay standing on a run with no answer to give, and its decrement
    // would go below zero.
    if (!run || *run == 0) return fault(line, shown(text) + " is not a count from 1 to " + std::to_string(max_run));
    step.kind = StepKind::run;
    step.number = *run;
    return step;
  }
  if (text[0] == '+' || text[0] == '-') {
    // The sign is split off here and put back below: "-250" gives -250, "+40" gives 40. Whether
    // the resulting reading is in range depends on the one before it, so Replay::clock() tests
    // that.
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
  // The space is part of the comparison, so "gamer 1" does not pass for "game". A match also
  // proves the text long enough for the substr below.
  if (text->substr(0, name.size() + 1) != std::string(name) + " ") {
    return fault(line, shown(*text) + " is not " + expected);
  }
  std::optional<std::string> value = unescape_text(text->substr(name.size() + 1));
  if (!value) return fault(line, "the " + std::string(name) + " holds a code that is not written as %HH");
  return std::move(*value);
}

}  // namespace

Reader::Reader(std::string_view text) : text_(text) {}

std::optional<std::string_view> Reader::line() {
  const std::size_t end = text_.find('\n', at_);
  // at_ stays put when no line end is left, so repeated calls keep giving nothing and cut_line()
  // can still see the tail.
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = text_.substr(at_, end - at_);
  at_ = end + 1;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a mailer's line ends
  return line;
}

std::optional<int> Reader::cut_line() const {
  if (text_.find('\n', at_) != std::string_view::npos || at_ >= text_.size()) return std::nullopt;
  return line_ + 1;
}

std::optional<std::string_view> Reader::filled_line() {
  std::optional<std::string_view> text = line();
  while (text && text->empty()) text = line();  // blank lines a mailer may add
  return text;
}

std::variant<Header, Error> Reader::header() {
  // The format line comes first, so that a file is known by its first bytes.
  const std::optional<std::string_view> first = line();
  const std::string magic_line = std::string(magic) + " ";
  if (!first) {
    // Both sides are cut to the shorter length: a text of three bytes is compared with the first
    // three of magic. A header broken off that early is reported as cut, not as a foreign file.
    if (!text_.empty() && text_.substr(0, magic.size()) == magic.substr(0, text_.size())) {
      return fault(1, std::string(header_cut));
    }
    return fault(1, "this is not a Gulpquest recording (it does not start with \"" + std::string(magic) + "\")");
  }
  if (first->substr(0, magic_line.size()) != magic_line) {
    return fault(1, "this is not a Gulpquest recording (it does not start with \"" + std::string(magic) + "\")");
  }
  const std::string_view version = first->substr(magic_line.size());
  for (int known = oldest_format_version; known <= format_version; ++known) {
    // Versions are compared as text, so "02" or a trailing space matches nothing and version_
    // stays 0.
    if (version == std::to_string(known)) version_ = known;
  }
  if (version_ == 0) {
    return fault(1, "the recording is in format version " + escape_text(version.substr(0, 16)) +
                        "; this Gulpquest reads versions " + std::to_string(oldest_format_version) + " to " +
                        std::to_string(format_version));
  }
  Header header;
  std::string* values[] = {&header.game_version, &header.front_end, &header.command};
  constexpr std::string_view names[] = {"game", "front", "command"};
  int front_line = 0;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string_view> text = filled_line();
    // The cut is tested before field(), so a half-written header line gets its own message. A text
    // that stops at a line end goes on to field(), which faults the line after the last one, hence
    // line_ + 1.
    if (const std::optional<int> cut = cut_line(); !text && cut) return fault(*cut, std::string(header_cut));
    auto value = field(text, line_ + (text ? 0 : 1), names[i]);
    if (auto* error = std::get_if<Error>(&value)) return *error;
    *values[i] = std::move(std::get<std::string>(value));
    if (i == 1) front_line = line_;
  }
  bool known = false;
  for (const std::string_view name : front_ends) known = known || header.front_end == name;
  if (!known) return fault(front_line, "\"" + escape_text(header.front_end) + "\" is not a front end of the game");
  return header;
}

std::variant<std::monostate, Step, Error> Reader::next() {
  const std::optional<std::string_view> text = filled_line();
  if (!text) return std::monostate{};
  if (ended_) return fault(line_, "a line after the end of the game");
  auto step = parse_step(*text, line_, version_);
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
  // The loop runs one past the last byte so that a tail without a line end is measured too. A
  // carriage return counts toward the length here.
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
    if (!std::holds_alternative<std::monostate>(step)) continue;
    // Bytes after the end are refused with or without their line end.
    const std::optional<int> cut = reader.cut_line();
    // No whole line is left at this point. A tail after an ordinary step is let through as a game
    // cut short; after the end line it is a fault.
    if (reader.ended() && cut) return fault(*cut, "a line after the end of the game");
    return header;
  }
}

}  // namespace recording
