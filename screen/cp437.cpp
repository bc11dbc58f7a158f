/*
 * Looks characters up in the code page 437 table and reads and writes them as UTF-8: code_of_utf8
 * decodes the bytes and leaves the search to code_of, while append_utf8 turns a character into
 * bytes.
 */
#include "screen/cp437.h"

namespace cp437 {

int code_of(char32_t character) {
  if (character == 0) return -1;
  for (unsigned code = 1; code < characters.size(); ++code) {
    if (characters[code] == character) return static_cast<int>(code);
  }
  return -1;
}

int code_of_utf8(std::string_view character) {
  if (character.empty()) return -1;
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x80) return character.size() == 1 ? lead : -1;
  // Every code page 437 character takes two or three bytes.
  const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || character.size() != length) return -1;
  // The lead byte gives its low 5 or 4 bits, each further byte 6 more: infinity, E2 88 9E, goes
  // from 2 to 0x88 to 0x221E, which code_of finds at 0xEC.
  char32_t decoded = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(character[i]);
    if ((next & 0xC0) != 0x80) return -1;
    decoded = decoded << 6 | (next & 0x3F);
  }
  return code_of(decoded);
}

// Every code page 437 character lies in the Basic Multilingual Plane.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The yen sign, 0xA5, becomes C2 A5 here.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace cp437
