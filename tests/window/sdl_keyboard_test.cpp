// What the window's keys mean to the game: named keys as code 255 and a
// letter, control keys as their codes, characters as typed in code page 437,
// and the window's own shortcuts, which the game never sees.
#include "screen/window/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using key_press::Action;

// The braces build a string of exactly two characters, so named('H') is the byte 0xFF followed by
// H. Parentheses would select the constructor taking a count and a character instead.
std::string named(char letter) { return std::string{'\xFF', letter}; }

struct KeyCase {
  SDL_Keycode key;
  std::string text;
};

// Both the action and the key are checked, since a caller has to see Action::key to know that the
// key string counts. The key name printed on failure tells which row broke.
TEST(KeyDown, NamedKeysAreCode255AndALetter) {
  const KeyCase cases[] = {
      {SDLK_UP, named('H')},     {SDLK_DOWN, named('P')},     {SDLK_LEFT, named('K')}, {SDLK_RIGHT, named('M')},
      {SDLK_INSERT, named('R')}, {SDLK_DELETE, named('S')},   {SDLK_HOME, named('G')}, {SDLK_END, named('O')},
      {SDLK_PAGEUP, named('I')}, {SDLK_PAGEDOWN, named('Q')}, {SDLK_F1, named(';')},   {SDLK_F2, named('<')},
      {SDLK_F3, named('=')},     {SDLK_F4, named('>')},       {SDLK_F5, named('?')},   {SDLK_F6, named('@')},
      {SDLK_F7, named('A')},     {SDLK_F8, named('B')},       {SDLK_F9, named('C')},   {SDLK_F10, named('D')},
  };
  for (const KeyCase& c : cases) {
    const key_press::Press press = sdl_keyboard::read_key_down(c.key, KMOD_NONE, false);
    EXPECT_EQ(press.action, Action::key) << SDL_GetKeyName(c.key);
    EXPECT_EQ(press.key, c.text) << SDL_GetKeyName(c.key);
  }
}

TEST(KeyDown, ControlKeysAreTheirCodes) {
  const KeyCase cases[] = {
      {SDLK_ESCAPE, "\x1B"}, {SDLK_RETURN, "\r"}, {SDLK_KP_ENTER, "\r"}, {SDLK_BACKSPACE, "\b"}, {SDLK_TAB, "\t"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(sdl_keyboard::read_key_down(c.key, KMOD_NONE, false).key, c.text) << SDL_GetKeyName(c.key);
  }
}

// The third argument marks a repeat of a key already down. For keys meant for the game it changes
// nothing: a held Left still yields 0xFF and K, unlike a held shortcut.
TEST(KeyDown, HeldKeysRepeat) {
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_LEFT, KMOD_NONE, true).key, named('K'));
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_ESCAPE, KMOD_NONE, true).key, "\x1B");
}

// These presses yield no key because their characters come separately through read_text; answering
// here as well would enter each one twice. Shift alone has no text, so it yields nothing at all.
TEST(KeyDown, CharacterKeysWaitForTheirText) {
  for (SDL_Keycode key : {SDLK_a, SDLK_b, SDLK_y, SDLK_SPACE, SDLK_1, SDLK_LSHIFT}) {
    EXPECT_EQ(sdl_keyboard::read_key_down(key, KMOD_NONE, false).action, Action::none) << SDL_GetKeyName(key);
  }
}

// With Num Lock off, keypad 8 is the up arrow and 3 is Page Down. With KMOD_NUM set, 8 yields
// nothing here, leaving the digit to arrive as text.
TEST(KeyDown, TheKeypadNamesKeysOnlyWithNumLockOff) {
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_KP_8, KMOD_NONE, false).key, named('H'));
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_KP_3, KMOD_NONE, false).key, named('Q'));
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_KP_8, KMOD_NUM, false).action, Action::none);
}

struct ShortcutCase {
  SDL_Keycode key;
  Uint16 modifiers;
  Action action;
};

// Alt decides: Enter without it is "\r" and A without it is left to its text. The empty key
// matters as much as the action.
TEST(Shortcuts, SwitchTheWindowAndNeverReachTheGame) {
  const ShortcutCase cases[] = {
      {SDLK_F11, KMOD_NONE, Action::toggle_full_screen},
      {SDLK_RETURN, KMOD_LALT, Action::toggle_full_screen},
      {SDLK_RETURN, KMOD_RALT, Action::toggle_full_screen},
      {SDLK_KP_ENTER, KMOD_LALT, Action::toggle_full_screen},
      {SDLK_a, KMOD_LALT, Action::toggle_shape},
  };
  for (const ShortcutCase& c : cases) {
    const key_press::Press press = sdl_keyboard::read_key_down(c.key, c.modifiers, false);
    EXPECT_EQ(press.action, c.action) << SDL_GetKeyName(c.key);
    EXPECT_EQ(press.key, "") << SDL_GetKeyName(c.key);
    // Held down, the shortcut has toggled once already.
    EXPECT_EQ(sdl_keyboard::read_key_down(c.key, c.modifiers, true).action, Action::held_shortcut);
  }
}

// Ctrl stands in for any modifier other than Alt, so a test for merely nonzero modifiers would
// fail here.
TEST(Shortcuts, EnterWithoutAltIsEnter) {
  EXPECT_EQ(sdl_keyboard::read_key_down(SDLK_RETURN, KMOD_LCTRL, false).key, "\r");
}

struct TextCase {
  const char* utf8;
  std::vector<std::string> keys;
};

TEST(Text, ArrivesAsOneCodePageKeyPerCharacter) {
  // Characters with no code page equivalent are dropped without disturbing their neighbours, so a,
  // euro, b gives two keys. That literal is split because b is a hex digit and would otherwise
  // extend the \xAC escape.
  const TextCase cases[] = {
      {"y", {"y"}},
      {"Y", {"Y"}},
      {" ", {" "}},
      {"ab", {"a", "b"}},
      {"\xC3\xA9", {"\x82"}},  // e acute
      {"\xC2\xA3", {"\x9C"}},  // pound sign
      {"\xE2\x82\xAC", {}},    // the euro sign is not in the code page
      {"a\xE2\x82\xAC"
       "b",
       {"a", "b"}},
      {"\xFF", {}},  // not UTF-8 at all
      {"", {}},
  };
  for (const TextCase& c : cases) EXPECT_EQ(sdl_keyboard::read_text(c.utf8), c.keys) << c.utf8;
}

}  // namespace
