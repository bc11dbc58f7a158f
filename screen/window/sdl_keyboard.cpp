/*
 * Turns SDL's key presses and text input into the key texts the game reads. A key going down is
 * tried as a shortcut first, then looked up in the tables of control, named and keypad keys.
 * Printable characters are in none of these and come by the text route, where UTF-8 is cut into
 * characters and each is converted on its own. Nothing is remembered between calls.
 */
#include "screen/window/sdl_keyboard.h"

#include <string_view>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace sdl_keyboard {
namespace {

using key_press::Action;
using key_press::Press;

struct KeyCode {
  SDL_Keycode key;
  char code;
};

constexpr KeyCode named_keys[] = {
    {SDLK_UP, keys::named::up},          {SDLK_DOWN, keys::named::down},
    {SDLK_LEFT, keys::named::left},      {SDLK_RIGHT, keys::named::right},
    {SDLK_INSERT, keys::named::insert},  {SDLK_DELETE, keys::named::erase},
    {SDLK_HOME, keys::named::home},      {SDLK_END, keys::named::end},
    {SDLK_PAGEUP, keys::named::page_up}, {SDLK_PAGEDOWN, keys::named::page_down},
    {SDLK_F1, keys::named::function(1)}, {SDLK_F2, keys::named::function(2)},
    {SDLK_F3, keys::named::function(3)}, {SDLK_F4, keys::named::function(4)},
    {SDLK_F5, keys::named::function(5)}, {SDLK_F6, keys::named::function(6)},
    {SDLK_F7, keys::named::function(7)}, {SDLK_F8, keys::named::function(8)},
    {SDLK_F9, keys::named::function(9)}, {SDLK_F10, keys::named::function(10)},
};

// The keypad's arrows and editing keys while Num Lock is off; with it on,
// its digits arrive as text.
constexpr KeyCode keypad_keys[] = {
    {SDLK_KP_8, keys::named::up},        {SDLK_KP_2, keys::named::down},   {SDLK_KP_4, keys::named::left},
    {SDLK_KP_6, keys::named::right},     {SDLK_KP_0, keys::named::insert}, {SDLK_KP_PERIOD, keys::named::erase},
    {SDLK_KP_7, keys::named::home},      {SDLK_KP_1, keys::named::end},    {SDLK_KP_9, keys::named::page_up},
    {SDLK_KP_3, keys::named::page_down},
};

// Keys that type a control code; they bring no text event.
constexpr KeyCode control_keys[] = {
    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
};

template <std::size_t count>
const KeyCode* find(const KeyCode (&table)[count], SDL_Keycode key) {
  for (const KeyCode& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

key_press::ShortcutKey shortcut_key(SDL_Keycode key) {
  if (key == SDLK_F11) return key_press::ShortcutKey::f11;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return key_press::ShortcutKey::enter;
  // SDL's key codes for letters ignore Shift, so this matches both "a" and "A".
  if (key == SDLK_a) return key_press::ShortcutKey::letter_a;
  return key_press::ShortcutKey::other;
}

// One character of UTF-8 as its code page 437 code; "" when there is none.
std::string code_page_text(std::string_view character) {
  const int code = cp437::code_of_utf8(character);
  // Built by length, so the result is one byte for whatever code is found: "é" is code 130 and
  // becomes the byte 0x82.
  return code < 0 ? "" : std::string(1, static_cast<char>(code));
}

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

Press read_key_down(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  // Enter is also in control_keys, which would return code 13 whatever the modifiers, so shortcuts
  // have to be tried before the tables.
  if (Press press = key_press::shortcut(shortcut_key(key), alt, repeat); press.action != Action::none) return press;
  if (const KeyCode* entry = find(control_keys, key)) return Press{Action::key, std::string(1, entry->code)};
  if (const KeyCode* entry = find(named_keys, key)) return Press{Action::key, keys::named_key(entry->code)};
  // With Num Lock on, a match here would send a second key beside the digit's text: keypad 8 would
  // give both up and "8".
  if ((modifiers & KMOD_NUM) == 0) {
    if (const KeyCode* entry = find(keypad_keys, key)) return Press{Action::key, keys::named_key(entry->code)};
  }
  return Press{Action::none, ""};
}

std::vector<std::string> read_text(const char* utf8) {
  const std::string_view text = utf8;
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start < text.size()) {
    // Starting one past `start` means each round consumes at least one byte, even a stray
    // continuation byte. For "é" (C3 A9), A9 continues the character, so `end` stops two past
    // `start`.
    std::size_t end = start + 1;
    while (end < text.size() && continues_character(text[end])) ++end;
    std::string code = code_page_text(text.substr(start, end - start));
    if (code.size() == 1) keys.push_back(std::move(code));
    start = end;
  }
  return keys;
}

}  // namespace sdl_keyboard
