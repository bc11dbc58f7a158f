// Code page 437 as Unicode: the characters the PC's 256 glyphs stand for,
// for whatever shows or reads them as text (the terminal, the glyph tool).
#pragma once

#include <array>
#include <string>

namespace cp437 {

using Table = std::array<char32_t, 256>;

// Codes 1-31 and 127 are the PC's pictures (1 is the smiling face), not
// controls; code 0 is 0, the blank cell. The upper half comes from the C
// library's converter; should it lack code page 437, those entries are '?'
// and the answer is false.
bool codepoints(Table& table);

// The same table, worked out once.
const Table& table();

// The code showing the character, or -1 when the code page lacks it.
int code_of(const Table& table, char32_t character);

// Appends the character as UTF-8 (the terminal's and the tests' text).
void append_utf8(std::string& out, char32_t character);

}  // namespace cp437
