// Code page 437 as Unicode: the terminal shows every glyph as one character
// of its own, one column wide, and reads typed characters back as codes.
#include "screen/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace {

// The C library's converter, as a second opinion on the code page: what a
// code is as UTF-32, or 0 when it cannot say.
char32_t converted(iconv_t converter, unsigned code) {
  char in = static_cast<char>(code);
  unsigned char out[4];
  char* in_at = &in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || out_left != 0) {
    return 0;
  }
  return char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
}

// The converter knows the code page as text, so codes 1-31 and 127 are
// controls to it; the pictures are checked by hand below.
TEST(Cp437, TheCLibraryAgreesOnEveryCharacterCode) {
  const iconv_t converter = iconv_open("UTF-32BE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "this C library has no CP437 converter";
  for (unsigned code = 0x20; code < 256; ++code) {
    if (code == 0x7F) continue;
    EXPECT_EQ(static_cast<unsigned>(cp437::characters[code]), static_cast<unsigned>(converted(converter, code)))
        << "code 0x" << std::hex << code;
  }
  iconv_close(converter);
}

TEST(Cp437, TheControlCodesArePictures) {
  EXPECT_EQ(cp437::characters[0], U'\0') << "the blank cell";
  EXPECT_EQ(cp437::characters[0x01], U'\u263A') << "the smiling face";
  EXPECT_EQ(cp437::characters[0x09], U'\u25CB') << "a ring";
  EXPECT_EQ(cp437::characters[0x0A], U'\u25D9') << "a ring in a square";
  EXPECT_EQ(cp437::characters[0x0D], U'\u266A') << "a note";
  EXPECT_EQ(cp437::characters[0x1B], U'\u2190') << "an arrow left";
  EXPECT_EQ(cp437::characters[0x1F], U'\u25BC') << "a triangle down";
  EXPECT_EQ(cp437::characters[0x7F], U'\u2302') << "a house";
}

TEST(Cp437, EveryCodeIsOneColumnOfItsOwn) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t character = cp437::characters[code];
    EXPECT_TRUE(seen.insert(character).second)
        << "code " << code << " repeats U+" << std::hex << static_cast<unsigned>(character);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(character)), 1) << "code " << code;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(Cp437, ReadsCharactersBackAsTheirCodes) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(cp437::code_of(cp437::characters[code]), code);
  EXPECT_EQ(cp437::code_of(U'\u4E00'), -1);
  EXPECT_EQ(cp437::code_of(0), -1);
}

TEST(Cp437, ReadsUtf8BackAsCodes) {
  for (int code = 0x80; code < 256; ++code) {
    std::string text;
    cp437::append_utf8(text, cp437::characters[code]);
    EXPECT_EQ(cp437::code_of_utf8(text), code) << text;
  }
  struct Case {
    const char* utf8;
    int code;
  } cases[] = {
      {"a", 'a'},
      {"\x1B", 27},
      {"\xC3\xA9", 0x82},    // é
      {"\xE2\x98\xBA", 1},   // the smiling face
      {"\xE4\xB8\x80", -1},  // not in the code page
      {"ab", -1},
      {"", -1},
      {"\xC3", -1},              // cut short
      {"\xC3\x28", -1},          // not a continuation
      {"\xF0\x9F\x98\x80", -1},  // beyond the code page's plane
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::code_of_utf8(c.utf8), c.code) << c.utf8;
}

bool printable_ascii(char c) { return c >= 0x20 && c < 0x7F; }

// Where the locale cannot write a character, the terminal shows its
// stand-in: printable ASCII for every code, the code itself for ASCII, and
// for a line piece the ASCII a terminal without line drawing shows.
TEST(Cp437StandIns, EveryCodeHasAPrintableAsciiStandIn) {
  for (int code = 0; code < 256; ++code) {
    const cp437::StandIn stand_in = cp437::stand_ins[code];
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
    EXPECT_TRUE(printable_ascii(stand_in.text)) << static_cast<int>(stand_in.text);
    if (cp437::characters[code] >= 0x20 && cp437::characters[code] < 0x7F) {
      EXPECT_EQ(static_cast<char32_t>(stand_in.text), cp437::characters[code]);
      EXPECT_EQ(stand_in.line, cp437::Line::none);
    }
    switch (stand_in.line) {
      case cp437::Line::none:
        break;
      case cp437::Line::horizontal:
        EXPECT_EQ(stand_in.text, '-');
        break;
      case cp437::Line::vertical:
        EXPECT_EQ(stand_in.text, '|');
        break;
      default:
        EXPECT_EQ(stand_in.text, '+');
    }
  }
  EXPECT_EQ(cp437::stand_ins[0].text, ' ') << "the blank cell";
  EXPECT_EQ(cp437::stand_ins[0xFF].text, ' ') << "the other blank";
}

// Every box-drawing glyph (U+2500 to U+257F) is a line piece, and no other.
TEST(Cp437StandIns, BoxDrawingIsDrawnWithLines) {
  for (int code = 0; code < 256; ++code) {
    const char32_t character = cp437::characters[code];
    const bool box_drawing = character >= 0x2500 && character < 0x2580;
    EXPECT_EQ(cp437::stand_ins[code].line != cp437::Line::none, box_drawing) << "code 0x" << std::hex << code;
  }
}

// The pieces keep their shape, single for double: a few of each kind.
TEST(Cp437StandIns, LinePiecesKeepTheirShape) {
  using cp437::Line;
  struct Case {
    int code;
    Line line;
  } cases[] = {
      {0xC9, Line::down_right}, {0xDA, Line::down_right}, {0xBB, Line::down_left}, {0xBF, Line::down_left},
      {0xC8, Line::up_right},   {0xC0, Line::up_right},   {0xBC, Line::up_left},   {0xD9, Line::up_left},
      {0xCC, Line::tee_right},  {0xC7, Line::tee_right},  {0xC3, Line::tee_right}, {0xB9, Line::tee_left},
      {0xB6, Line::tee_left},   {0xB4, Line::tee_left},   {0xCB, Line::tee_down},  {0xC2, Line::tee_down},
      {0xCA, Line::tee_up},     {0xC1, Line::tee_up},     {0xCE, Line::cross},     {0xC5, Line::cross},
      {0xCD, Line::horizontal}, {0xC4, Line::horizontal}, {0xBA, Line::vertical},  {0xB3, Line::vertical},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::stand_ins[c.code].line, c.line) << "code 0x" << std::hex << c.code;
}

}  // namespace
