// Code page 437 as Unicode: the terminal shows every glyph as one character
// of its own, one column wide, and reads typed characters back as codes.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace {

TEST(Cp437, TheCLibraryKnowsTheCodePage) {
  cp437::Table table;
  EXPECT_TRUE(cp437::codepoints(table));
  EXPECT_EQ(table, cp437::table());
}

struct Picture {
  int code;
  char32_t character;
};

TEST(Cp437, ShowsThePcsPictures) {
  const Picture pictures[] = {
      {0x01, U'\u263A'},                                                           // the hero, a smiling face
      {0x02, U'\u263B'}, {0x1A, U'\u2192'}, {0x7F, U'\u2302'}, {0x9D, U'\u00A5'},  // a monster
      {0xEC, U'\u221E'},                                                           // food
      {0xC9, U'\u2554'},                                                           // the frame's corner
      {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xFF, U'\u00A0'}, {'A', U'A'},
  };
  for (const Picture& picture : pictures) {
    EXPECT_EQ(cp437::table()[picture.code], picture.character) << "code " << picture.code;
  }
}

TEST(Cp437, EveryCodeIsOneColumnOfItsOwn) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t character = cp437::table()[code];
    EXPECT_TRUE(seen.insert(character).second)
        << "code " << code << " repeats U+" << std::hex << static_cast<unsigned>(character);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(character)), 1) << "code " << code;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(Cp437, ReadsCharactersBackAsTheirCodes) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(cp437::code_of(cp437::table(), cp437::table()[code]), code);
  EXPECT_EQ(cp437::code_of(cp437::table(), U'\u4E00'), -1);
  EXPECT_EQ(cp437::code_of(cp437::table(), 0), -1);
}

}  // namespace
