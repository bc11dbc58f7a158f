// A recorded game: what the game learned from the world, in order, as plain
// lines of text (docs/recording-format.md). The game learns only the key
// each read_key() gives (often none) and each clock reading, so a replay
// that gives the same answers in the same order shows the same game, cell
// for cell.
//
// Portable C++ only: the desktop program and the page share this code; the
// files themselves are opened elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recording {

// Version 2 notes the screen wherever the game waits for a key and at its
// end (check lines); version 1 files replay as they did, unchecked.
constexpr int format_version = 2;
constexpr int oldest_format_version = 1;
constexpr std::string_view magic = "gulpquest recording";

// A hostile file cannot make us hold more than this: about 60 hours of play.
constexpr std::size_t max_file_bytes = 8u << 20;
constexpr std::size_t max_line_bytes = 4096;
// Clock readings stay whole milliseconds that a double holds exactly.
constexpr std::int64_t max_milliseconds = std::int64_t{1} << 52;
constexpr std::int64_t max_run = 1'000'000'000;
// The most a replay's clock may go forward from its first reading: far
// past any game played, and short enough that a replay played frame by
// frame (monsters that never catch the hero) stays cheap.
constexpr std::int64_t max_play_milliseconds = std::int64_t{100} * 3'600'000;

struct Header {
  std::string game_version;
  std::string front_end;  // window, terminal, headless or web (the page)
  std::string command;    // the game's argument text
};

// A fault in a file, at a line counted from 1.
struct Error {
  int line = 0;
  std::string message;
};

std::string describe(const Error& error);  // "line 7: ..."

// Whether some front end could have given this key to the game: one code,
// or code 255 and the letter of a named key.
bool valid_key(std::string_view key);

// Keys on a line of their own: U D L R for the arrows, 'c for a printable
// character, ^c for code 255 and c, %HH for any other code.
std::string key_line(std::string_view key);
std::optional<std::string> parse_key_line(std::string_view line);

// A screen's hash (cells::hash()) on a line of its own: "check" and 8
// lower-case hex digits.
std::string check_line(std::uint32_t screen);
std::optional<std::uint32_t> parse_check_line(std::string_view line);

// Texts in the header: printable ASCII as it is, '%' and anything else as
// %HH.
std::string escape_text(std::string_view text);
std::optional<std::string> unescape_text(std::string_view text);

// The reading a replay can foresee: after a rest, the first millisecond
// past its deadline; otherwise the same millisecond as the last reading.
// Writer and replay keep one each and tell it the same things.
class Forecast {
 public:
  std::int64_t expected() const;
  std::int64_t last() const { return last_; }
  void rested(double deadline_seconds);
  void read(std::int64_t milliseconds);

 private:
  std::int64_t last_ = 0;
  std::int64_t due_ = -1;
};

// The whole milliseconds of a reading in seconds, and back.
std::int64_t to_milliseconds(double seconds);
double to_seconds(std::int64_t milliseconds);

}  // namespace recording
