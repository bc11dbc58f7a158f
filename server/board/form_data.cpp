/*
 * Turns the two encodings of an HTML form into a map from field names to values. url_encoded()
 * splits pairs first and decodes them after; multipart() walks from delimiter to delimiter and
 * copies the bytes between them unchanged. In both, a repeated name keeps its last value. Broken
 * multipart data gives nullopt, while url_encoded() skips what it cannot pair.
 */
#include "server/board/form_data.h"

namespace form_data {
namespace {

// Returns -1 for a character that is not a hex digit, which decode() uses to tell a real escape
// from a stray '%'.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // In this encoding a plus stands for a space; a real plus arrives as %2B.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // "%41" is 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after it is kept as it is, so
      // "100%" comes through whole.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The value of `name="..."` in a part's Content-Disposition line.
std::optional<std::string> field_name(std::string_view headers) {
  constexpr std::string_view key = "name=\"";
  std::size_t at = 0;
  while ((at = headers.find(key, at)) != std::string_view::npos) {
    // Not filename="...".
    if (at == 0 || headers[at - 1] == ' ' || headers[at - 1] == ';') {
      const std::size_t end = headers.find('"', at + key.size());
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(headers.substr(at + key.size(), end - at - key.size()));
    }
    // The match was the tail of a longer word such as filename, so the search goes on behind it.
    at += key.size();
  }
  return std::nullopt;
}

}  // namespace

Fields url_encoded(std::string_view body) {
  Fields fields;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    const std::size_t equals = pair.find('=');
    // Decoding after the split keeps an escaped %26 or %3D inside its value. A pair without '=' is
    // dropped.
    if (equals != std::string_view::npos) fields[decode(pair.substr(0, equals))] = decode(pair.substr(equals + 1));
    if (amp == std::string_view::npos) break;
    body = body.substr(amp + 1);
  }
  return fields;
}

std::optional<Fields> multipart(std::string_view content_type, std::string_view body) {
  constexpr std::string_view key = "boundary=";
  const std::size_t at = content_type.find(key);
  if (content_type.substr(0, 19) != "multipart/form-data" || at == std::string_view::npos) return std::nullopt;
  std::string_view boundary = content_type.substr(at + key.size());
  boundary = boundary.substr(0, boundary.find(';'));
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  // 70 characters is the longest boundary the MIME standard allows. An empty one would make the
  // delimiter a bare "--", which file contents can easily hold.
  if (boundary.empty() || boundary.size() > 70) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  std::size_t position = body.find(delimiter);
  if (position == std::string_view::npos) return std::nullopt;
  Fields fields;
  for (;;) {
    // Each round starts with position at a delimiter. What follows it decides: "--" ends the form,
    // a line break opens a part, anything else is malformed.
    position += delimiter.size();
    if (body.substr(position, 2) == "--") return fields;  // the closing delimiter
    if (body.substr(position, 2) != "\r\n") return std::nullopt;
    position += 2;
    const std::size_t headers_end = body.find("\r\n\r\n", position);
    if (headers_end == std::string_view::npos) return std::nullopt;
    const std::string_view headers = body.substr(position, headers_end - position);
    const std::size_t content = headers_end + 4;
    // The line break before a delimiter belongs to the delimiter, so it is left out of the value,
    // while a file's own last newline stays in.
    const std::size_t next = body.find("\r\n" + delimiter, content);
    if (next == std::string_view::npos) return std::nullopt;
    // A part without a usable name is passed over and the rest are still read.
    if (const std::optional<std::string> name = field_name(headers)) {
      fields[*name] = std::string(body.substr(content, next - content));
    }
    // Skips the line break, so that position is at the delimiter again for the next round.
    position = next + 2;
  }
}

}  // namespace form_data
