/*
 * Writes a run as lines of words and reads it back. A key line names no program: it belongs to the
 * last program line above it, so the order of lines carries meaning. Hex keeps a key such as a
 * space or a line feed a single word, which the word-by-word reading relies on.
 */
#include "tests/long_play/script.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace long_play {
namespace {

std::string hex(const std::string& bytes) {
  std::string text;
  char pair[3];
  for (const char byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
    text += pair;
  }
  // An empty key would leave its line a word short, so it is written as "-", which unhex turns
  // back.
  return text.empty() ? "-" : text;
}

bool unhex(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return false;
    bytes += static_cast<char>(value);
  }
  return true;
}

// 17 significant digits bring a finite double back exactly: 0.1 is written 0.10000000000000001.
std::string seconds_text(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", seconds);
  return text;
}

}  // namespace

void write_script(std::ostream& out, const Script& script) {
  for (const Program& program : script) {
    out << "program " << seconds_text(program.start) << " warp " << program.warp << " stop "
        << seconds_text(program.stop) << " step " << seconds_text(program.clock_step) << "\n";
    for (const TimedKey& key : program.keys) out << "key " << seconds_text(key.seconds) << " " << hex(key.key) << "\n";
  }
}

// On a bad line the script keeps what was read before it. Blank lines are skipped but counted, so
// the number named is the line's place in the stream.
std::string read_script(std::istream& in, Script& script) {
  script.clear();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string kind, warp_word, stop_word, step_word, bytes;
    words >> kind;
    if (kind == "program") {
      Program program;
      if (words >> program.start >> warp_word >> program.warp >> stop_word >> program.stop >> step_word >>
          program.clock_step) {
        script.push_back(program);
        continue;
      }
    } else if (kind == "key" && !script.empty()) {
      TimedKey key;
      if (words >> key.seconds >> bytes && unhex(bytes, key.key)) {
        script.back().keys.push_back(key);
        continue;
      }
    } else if (kind.empty()) {
      continue;
    }
    return "line " + std::to_string(number) + " does not read: " + line;
  }
  return "";
}

}  // namespace long_play
