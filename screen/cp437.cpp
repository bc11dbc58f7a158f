#include "screen/cp437.h"

#include <iconv.h>

#include <cstddef>

namespace cp437 {
namespace {

constexpr std::array<char32_t, 32> control_pictures = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                                       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                                       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                                       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t house = 0x2302;  // code 0x7F
constexpr unsigned upper_half = 0x80;

bool convert(iconv_t converter, unsigned code, char32_t& codepoint) {
  char in = static_cast<char>(code);
  unsigned char out[4];
  char* in_at = &in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || out_left != 0)
    return false;
  codepoint = char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
  return true;
}

// The upper half as the C library's converter knows it.
bool fill_upper_half(Table& table) {
  for (unsigned code = upper_half; code <= 0xFF; ++code) table[code] = '?';
  iconv_t converter = iconv_open("UTF-32BE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  bool all = true;
  for (unsigned code = upper_half; code <= 0xFF; ++code) all = convert(converter, code, table[code]) && all;
  iconv_close(converter);
  return all;
}

}  // namespace

bool codepoints(Table& table) {
  for (unsigned code = 0; code < 0x20; ++code) table[code] = control_pictures[code];
  for (unsigned code = 0x20; code < 0x7F; ++code) table[code] = code;
  table[0x7F] = house;
  return fill_upper_half(table);
}

const Table& table() {
  static const Table worked_out = [] {
    Table table;
    codepoints(table);
    return table;
  }();
  return worked_out;
}

int code_of(const Table& table, char32_t character) {
  if (character == 0) return -1;
  for (unsigned code = 1; code < table.size(); ++code) {
    if (table[code] == character) return static_cast<int>(code);
  }
  return -1;
}

// Every code page 437 character lies in the Basic Multilingual Plane.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace cp437
