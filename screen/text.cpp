/*
 * Writes numbers as decimal text, raises ASCII letters and finds text by positions counted from 1.
 */
#include <string>

#include "screen/screen.h"

std::string number_text(std::int32_t n) { return std::to_string(n); }

std::string upper_ascii(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// 0 means absent: "b" in "abc" gives 2, an empty pattern 1.
int find_text(const std::string& text, const std::string& pattern) {
  const auto at = text.find(pattern);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}
