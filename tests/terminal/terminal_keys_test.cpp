// What keys typed on a terminal become for the game: characters as typed,
// the named keys as code 255 and the letter of the old keyboard.
#include "screen/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
  int status;
  wint_t key;
  std::string text;
};

std::string named(char letter) { return std::string{'\xFF', letter}; }

void expect_texts(const std::initializer_list<KeyCase>& cases) {
  for (const KeyCase& key : cases) {
    EXPECT_EQ(terminal_keys::key_text(key.status, key.key), key.text)
        << "status " << key.status << " key " << static_cast<unsigned>(key.key);
  }
}

TEST(TerminalKeys, NamedKeysAreCode255AndTheirLetter) {
  expect_texts({
      {KEY_CODE_YES, KEY_UP, named('H')},
      {KEY_CODE_YES, KEY_DOWN, named('P')},
      {KEY_CODE_YES, KEY_LEFT, named('K')},
      {KEY_CODE_YES, KEY_RIGHT, named('M')},
      {KEY_CODE_YES, KEY_IC, named('R')},
      {KEY_CODE_YES, KEY_DC, named('S')},
      {KEY_CODE_YES, KEY_HOME, named('G')},
      {KEY_CODE_YES, KEY_END, named('O')},
      {KEY_CODE_YES, KEY_PPAGE, named('I')},
      {KEY_CODE_YES, KEY_NPAGE, named('Q')},
      {KEY_CODE_YES, KEY_F(1), named(';')},
      {KEY_CODE_YES, KEY_F(2), named('<')},
      {KEY_CODE_YES, KEY_F(5), named('?')},
      {KEY_CODE_YES, KEY_F(9), named('C')},
      {KEY_CODE_YES, KEY_F(10), named('D')},
      {KEY_CODE_YES, KEY_SLEFT, named('K')},
      {KEY_CODE_YES, KEY_A1, named('G')},
      {KEY_CODE_YES, KEY_C3, named('Q')},
  });
}

TEST(TerminalKeys, ControlKeysTypeTheirCodes) {
  expect_texts({
      {OK, 27, "\x1B"},  // Escape
      {OK, '\r', "\r"},
      {OK, '\n', "\r"},
      {KEY_CODE_YES, KEY_ENTER, "\r"},
      {OK, 0x7F, "\b"},
      {OK, '\b', "\b"},
      {KEY_CODE_YES, KEY_BACKSPACE, "\b"},
      {OK, '\t', "\t"},
  });
}

TEST(TerminalKeys, CharactersComeAsTyped) {
  expect_texts({
      {OK, 'y', "y"},
      {OK, 'N', "N"},
      {OK, ' ', " "},
      {OK, U'\u00E9', "\x82"},  // é, in code page 437
      {OK, U'\u00A3', "\x9C"},  // £
  });
}

TEST(TerminalKeys, WhatTheGameHasNoTextForIsDropped) {
  expect_texts({
      {OK, U'\u4E00', ""},  // not in the code page
      {OK, U'\u263A', ""},  // the smiling face is a picture, not a character one types
      {KEY_CODE_YES, KEY_F(11), ""},
      {KEY_CODE_YES, KEY_MOUSE, ""},
      {ERR, 'x', ""},
  });
}

}  // namespace
