/*
 * Turns a raw request target into a decoded path and a list of decoded parameters, or into a
 * Target that is not valid if any piece fails to decode. parse_target() cuts at the raw '?', '&'
 * and '=' first and decodes each piece afterwards, so an escaped %26 or %3D stays inside its name
 * or value.
 */
#include "server/http/target.h"

#include <cstdint>

namespace http_server {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    int more = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      more = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The lead byte and `more` bytes after it must all be there: a three-byte character with two
    // bytes left fails, as 2 <= 2.
    if (text.size() - at <= static_cast<std::size_t>(more)) return false;
    for (int i = 1; i <= more; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // `least` catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and belongs in
    // one byte.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// Percent-decodes `text` into `out`; false on a bad escape, a NUL or
// invalid UTF-8 once decoded.
bool decode(std::string_view text, bool plus_is_space, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '%') {
      if (at + 2 >= text.size()) return false;
      const int high = hex_value(text[at + 1]);
      const int low = hex_value(text[at + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      at += 2;
    } else if (c == '+' && plus_is_space) {
      c = ' ';
    }
    // Tested after decoding, so %00 is refused as well as a raw NUL.
    if (c == '\0') return false;
    out += c;
  }
  // UTF-8 is checked on the whole result because one character may span several escapes, as %C3%A9
  // does.
  return valid_utf8(out);
}

}  // namespace

std::optional<std::string> Target::get(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::nullopt;
}

Target parse_target(std::string_view target) {
  Target parsed;
  target = target.substr(0, target.find('#'));
  if (target.empty() || target.front() != '/') return Target{};
  const std::size_t question = target.find('?');
  // A '+' in the path stays a plus; only the query reads it as a space.
  if (!decode(target.substr(0, question), false, parsed.path)) return Target{};
  std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first '=' splits: "a=b=c" is the name "a" with the value "b=c".
    const std::size_t equals = pair.find('=');
    std::pair<std::string, std::string> param;
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    // One bad pair voids the whole target, path included, and answer() then replies 400.
    if (!decode(pair.substr(0, equals), true, param.first) || !decode(value, true, param.second)) return Target{};
    parsed.params.push_back(std::move(param));
  }
  parsed.valid = true;
  return parsed;
}

}  // namespace http_server
