/*
 * Converts keys, screen hashes and header texts to their text forms and back, and clock readings
 * between seconds and whole milliseconds. The parsers return nullopt for malformed text instead of
 * throwing. Forecast keeps state between calls: rested() can only push the pending deadline later,
 * and read() drops it, so the order of those calls decides what expected() gives.
 */
#include "recording/format.h"

#include <cmath>
#include <string>
#include <string_view>

#include "recording/named_keys.h"

namespace recording {
namespace {

constexpr char named = named_keys::code;
constexpr std::string_view named_letters = named_keys::letters;

struct Arrow {
  char token;
  char code;
};
constexpr Arrow arrows[] = {
    {'U', named_keys::up}, {'D', named_keys::down}, {'L', named_keys::left}, {'R', named_keys::right}};

// Leaves out the blank and DEL. Bytes above 127 fail one of the two tests whether char is signed
// or not.
bool printable(char c) { return c > ' ' && c < '\x7F'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string hex(char c) {
  constexpr char digits[] = "0123456789ABCDEF";
  // Where char is signed, a byte such as 0xFF would be negative and index outside digits; as
  // unsigned it gives %FF.
  const auto code = static_cast<unsigned char>(c);
  return {'%', digits[code >> 4], digits[code & 15]};
}

std::optional<char> parse_hex(std::string_view text) {
  if (text.size() != 3 || text[0] != '%') return std::nullopt;
  const int high = hex_digit(text[1]);
  const int low = hex_digit(text[2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

}  // namespace

std::string describe(const Error& error) {
  if (error.line == 0) return error.message;
  return "line " + std::to_string(error.line) + ": " + error.message;
}

bool valid_key(std::string_view key) {
  if (key.size() == 1) return true;
  return key.size() == 2 && key[0] == named && named_letters.find(key[1]) != std::string_view::npos;
}

// An arrow is a bare letter and a typed letter has a quote before it, so the up arrow is U and the
// key U is 'U. A blank is not printable and becomes %20.
std::string key_line(std::string_view key) {
  if (key.size() == 2 && key[0] == named) {
    for (const Arrow& arrow : arrows) {
      if (key[1] == arrow.code) return std::string(1, arrow.token);
    }
    if (printable(key[1])) return std::string{'^', key[1]};
  }
  if (key.size() == 1 && printable(key[0])) return std::string{'\'', key[0]};
  std::string line;
  for (const char c : key) line += hex(c);
  return line;
}

std::optional<std::string> parse_key_line(std::string_view line) {
  std::string key;
  if (line.size() == 1) {
    for (const Arrow& arrow : arrows) {
      if (line[0] == arrow.token) key = {named, arrow.code};
    }
  } else if (line.size() == 2 && line[0] == '\'' && printable(line[1])) {
    key = line.substr(1);
  } else if (line.size() == 2 && line[0] == '^') {
    // Any second character is taken here; valid_key below turns away those that are not named
    // letters.
    key = {named, line[1]};
  } else if (const std::optional<char> code = parse_hex(line)) {
    key = std::string(1, *code);
  } else if (line.size() == 6) {
    const std::optional<char> first = parse_hex(line.substr(0, 3));
    const std::optional<char> second = parse_hex(line.substr(3));
    if (first && second) key = {*first, *second};
  }
  // A line that matched no form leaves key empty, which valid_key refuses too.
  if (!valid_key(key)) return std::nullopt;
  return key;
}

std::string check_line(std::uint32_t screen) {
  constexpr char digits[] = "0123456789abcdef";
  std::string line = "check ";
  // Takes four bits at a time from the top and keeps leading zeros: 0x1f gives "check 0000001f".
  for (int shift = 28; shift >= 0; shift -= 4) line += digits[(screen >> shift) & 15];
  return line;
}

std::optional<std::uint32_t> parse_check_line(std::string_view line) {
  constexpr std::string_view word = "check ";
  if (line.size() != word.size() + 8 || line.substr(0, word.size()) != word) return std::nullopt;
  std::uint32_t screen = 0;
  for (const char c : line.substr(word.size())) {
    const int digit = hex_digit(c);
    // hex_digit takes both cases, so capitals are refused here, leaving each hash a single
    // spelling.
    if (digit < 0 || (c >= 'A' && c <= 'F')) return std::nullopt;
    screen = screen << 4 | static_cast<std::uint32_t>(digit);
  }
  return screen;
}

// Blanks stay, except at either end, where mail might lose them.
std::string escape_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // " a b " becomes "%20a b%20": just the middle blank has a character on both sides.
    const bool inner_blank = c == ' ' && i > 0 && i + 1 < text.size();
    out += (printable(c) && c != '%') || inner_blank ? std::string(1, c) : hex(c);
  }
  return out;
}

std::optional<std::string> unescape_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      if (!printable(text[i]) && text[i] != ' ') return std::nullopt;
      out += text[i++];
      continue;
    }
    // Near the end substr gives fewer than three characters, and parse_hex refuses a cut-off
    // escape.
    const std::optional<char> code = parse_hex(text.substr(i, 3));
    if (!code) return std::nullopt;
    out += *code;
    i += 3;
  }
  return out;
}

std::int64_t Forecast::expected() const { return due_ > last_ ? due_ : last_; }

void Forecast::rested(double deadline_seconds) {
  const std::int64_t due = to_milliseconds(deadline_seconds) + 1;
  // Of several rests between two readings the latest deadline counts: 2.5 s then 2.0 s leaves
  // 2501.
  if (due > due_) due_ = due;
}

void Forecast::read(std::int64_t milliseconds) {
  last_ = milliseconds;
  due_ = -1;
}

std::int64_t to_milliseconds(double seconds) {
  const double milliseconds = seconds * 1000.0;
  // Written as a negation so that NaN, which fails every comparison, gives 0 as well.
  if (!(milliseconds > -1.0)) return 0;
  // Capped before rounding, since llround has no defined result for a value too large for its
  // type, infinity included.
  if (milliseconds >= static_cast<double>(max_milliseconds)) return max_milliseconds;
  return std::llround(milliseconds);
}

double to_seconds(std::int64_t milliseconds) { return static_cast<double>(milliseconds) / 1000.0; }

}  // namespace recording
