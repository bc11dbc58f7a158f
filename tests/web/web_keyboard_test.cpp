// What the page's keys mean to the game, as in the window: named keys as
// code 255 and a letter, control keys as their codes, characters as typed
// in code page 437, and the page's own shortcuts, which the game never
// sees. Keys are the browser's KeyboardEvent.key names.
#include "screen/web/web_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using key_press::Action;
using web_keyboard::Modifiers;

// Builds a key of two bytes: named('H') is FF 48. The bytes are given as separate characters
// because in a string literal "\xFFD" the D would be read as another hex digit of the escape.
std::string named(char letter) { return std::string{'\xFF', letter}; }

// One key press and what it must mean. The text is filled only when the action is Action::key; for
// the other actions it is empty, and the test checks that too.
struct KeyCase {
  const char* key;
  Modifiers modifiers;
  bool repeat;
  Action action;
  std::string text;
};

// GoogleTest finds this by its name and argument type and uses it to show the case in a failure,
// as in "a" Alt held. Without it the struct would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << '"' << c.key << '"' << (c.modifiers.alt ? " Alt" : "") << (c.modifiers.ctrl ? " Ctrl" : "")
       << (c.modifiers.meta ? " Meta" : "") << (c.repeat ? " held" : "");
}

// One body serves every table below: each INSTANTIATE_TEST_SUITE_P runs the test once per row, so
// a new key needs a new row and no new test.
class KeyDown : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDown, MeansWhatItMeansInTheWindow) {
  const KeyCase& c = GetParam();
  const key_press::Press press = web_keyboard::read_key_down(c.key, c.modifiers, c.repeat);
  EXPECT_EQ(press.action, c.action);
  EXPECT_EQ(press.key, c.text);
}

// The values go by position: alt, ctrl, meta. A field put between them in Modifiers would silently
// change what these constants mean.
constexpr Modifiers none{};
constexpr Modifiers alt{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers meta{false, false, true};
constexpr Modifiers alt_gr{true, true, false};  // as some systems report AltGr

// The second byte is the key's PC scan code written as a character. The function keys run in
// sequence from ';' (3B) for F1, so F5 is four further, '?' (3F), and F10 nine further, 'D' (44).
INSTANTIATE_TEST_SUITE_P(NamedKeys, KeyDown,
                         testing::Values(KeyCase{"ArrowUp", none, false, Action::key, named('H')},
                                         KeyCase{"ArrowDown", none, false, Action::key, named('P')},
                                         KeyCase{"ArrowLeft", none, false, Action::key, named('K')},
                                         KeyCase{"ArrowRight", none, false, Action::key, named('M')},
                                         KeyCase{"Insert", none, false, Action::key, named('R')},
                                         KeyCase{"Delete", none, false, Action::key, named('S')},
                                         KeyCase{"Home", none, false, Action::key, named('G')},
                                         KeyCase{"End", none, false, Action::key, named('O')},
                                         KeyCase{"PageUp", none, false, Action::key, named('I')},
                                         KeyCase{"PageDown", none, false, Action::key, named('Q')},
                                         KeyCase{"F1", none, false, Action::key, named(';')},
                                         KeyCase{"F5", none, false, Action::key, named('?')},
                                         KeyCase{"F10", none, false, Action::key, named('D')},
                                         // A held arrow repeats, as the browser repeats it.
                                         KeyCase{"ArrowLeft", none, true, Action::key, named('K')}));

// These are single bytes without the FF in front, so they differ from named keys in length as
// well. Enter gives a carriage return, not a newline.
INSTANTIATE_TEST_SUITE_P(ControlKeys, KeyDown,
                         testing::Values(KeyCase{"Escape", none, false, Action::key, "\x1B"},
                                         KeyCase{"Enter", none, false, Action::key, "\r"},
                                         KeyCase{"Backspace", none, false, Action::key, "\b"},
                                         KeyCase{"Tab", none, false, Action::key, "\t"}));

// The browser hands over UTF-8 and the game gets one byte: C3 A9 is é, which code page 437 holds
// at 82. A character the page lacks gives no key at all, not a substitute. With Alt and Ctrl both
// down a character still counts as typed, or AltGr users could not enter @, though Ctrl alone with
// a letter gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyDown,
    testing::Values(KeyCase{"y", none, false, Action::key, "y"}, KeyCase{"Y", none, false, Action::key, "Y"},
                    KeyCase{"b", none, true, Action::key, "b"}, KeyCase{" ", none, false, Action::key, " "},
                    KeyCase{"~", none, false, Action::key, "~"},
                    KeyCase{"\xC3\xA9", none, false, Action::key, "\x82"},      // é
                    KeyCase{"\xC2\xA3", none, false, Action::key, "\x9C"},      // £
                    KeyCase{"\xC3\x9F", none, false, Action::key, "\xE1"},      // ß
                    KeyCase{"@", alt_gr, false, Action::key, "@"},              // AltGr+Q
                    KeyCase{"\xE2\x82\xAC", none, false, Action::none, ""},     // €: not in the code page
                    KeyCase{"\xF0\x9F\x98\x80", none, false, Action::none, ""}  // an emoji
                    ));

// Keys that are the browser's, or nothing: the page lets the browser have them.
INSTANTIATE_TEST_SUITE_P(
    NotTheGames, KeyDown,
    testing::Values(KeyCase{"Shift", none, false, Action::none, ""}, KeyCase{"Dead", none, false, Action::none, ""},
                    KeyCase{"Unidentified", none, false, Action::none, ""},
                    KeyCase{"F12", none, false, Action::none, ""}, KeyCase{"", none, false, Action::none, ""},
                    KeyCase{"\xC3", none, false, Action::none, ""},  // cut-off UTF-8
                    KeyCase{"r", ctrl, false, Action::none, ""}, KeyCase{"w", meta, false, Action::none, ""}));

// Both a and A are listed because Shift or Caps Lock changes the name the browser reports. Alt is
// what makes the shortcut: plain Enter and plain letters are keys for the game. A repeat has its
// own action, held_shortcut, so it is neither a second toggle nor an ordinary key.
INSTANTIATE_TEST_SUITE_P(Shortcuts, KeyDown,
                         testing::Values(KeyCase{"F11", none, false, Action::toggle_full_screen, ""},
                                         KeyCase{"Enter", alt, false, Action::toggle_full_screen, ""},
                                         KeyCase{"a", alt, false, Action::toggle_shape, ""},
                                         KeyCase{"A", alt, false, Action::toggle_shape, ""},
                                         // Held, a shortcut toggles only once.
                                         KeyCase{"F11", none, true, Action::held_shortcut, ""},
                                         KeyCase{"a", alt, true, Action::held_shortcut, ""}));

}  // namespace
