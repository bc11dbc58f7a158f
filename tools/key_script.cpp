/*
 * Turns a key script into a list of keys with absolute times. The text is split at blanks, and
 * each word has its time and its key checked before an entry is appended. Errors come back as
 * text, with "" for success. The first error ends the reading, and entries from earlier words stay
 * in `keys`.
 */
#include "tools/key_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "screen/headless/headless.h"

namespace {

constexpr double longest_wait = 86400;  // seconds; a day of play is more than any picture needs

struct NamedKey {
  const char* name;
  std::string (*key)();
};

const NamedKey named_keys[] = {
    {"up", headless::up},
    {"down", headless::down},
    {"left", headless::left},
    {"right", headless::right},
    {"esc", headless::escape},
    {"close", headless::close_request},
    {"enter", [] { return std::string("\r"); }},
    {"space", [] { return std::string(" "); }},
    {"tab", [] { return std::string("\t"); }},
};

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The key text for a KEY word; "" when it names none.
std::string key_for(const std::string& word) {
  // Tested before the names and without lowering, so "A" stays a capital while "ESC" still matches
  // "esc".
  if (word.size() == 1 && word[0] > ' ' && word[0] < 127) return word;
  for (const NamedKey& named : named_keys) {
    if (lower(word) == named.name) return named.key();
  }
  return "";
}

// `previous` carries the last key's time from word to word and changes only once a word is valid:
// "t=0.5:a +0.3:up" gives 0.5, then 0.8.
std::string parse_word(const std::string& word, double& previous, std::vector<ScriptedKey>& keys) {
  const bool relative = word.starts_with("+");
  if (!relative && !word.starts_with("t=")) return "key '" + word + "' does not start with t= or +";
  // The first colon ends the time, so "t=1::" types a colon.
  const std::size_t colon = word.find(':');
  if (colon == std::string::npos) return "key '" + word + "' has no ':' before the key";
  const std::size_t from = relative ? 1 : 2;
  double seconds;
  if (!parse_seconds(word.substr(from, colon - from), seconds)) return "key '" + word + "' has a bad time";
  const std::string key = key_for(word.substr(colon + 1));
  if (key.empty()) return "key '" + word + "' names no key";
  previous = relative ? previous + seconds : seconds;
  keys.push_back({previous, key});
  return "";
}

}  // namespace

bool parse_seconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
  // Unread text is refused, such as "5s" or the exponent in "1e3". `seconds` may already hold an
  // out-of-range value when this is false.
  return error == std::errc{} && stop == end && std::isfinite(seconds) && seconds >= 0 && seconds <= longest_wait;
}

std::string parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys) {
  std::istringstream words(script);
  std::string word;
  double previous = 0;
  while (words >> word) {
    const std::string wrong = parse_word(word, previous, keys);
    if (!wrong.empty()) return wrong;
  }
  return "";
}
