#include "screen/web/web_keyboard.h"

#include "screen/cp437.h"
#include "screen/keys.h"

namespace web_keyboard {
namespace {

using key_press::Action;
using key_press::Press;

struct KeyCode {
  std::string_view name;
  char code;
};

// The keypad's keys arrive under these names too while Num Lock is off.
constexpr KeyCode named_keys[] = {
    {"ArrowUp", keys::named::up},         {"ArrowDown", keys::named::down},   {"ArrowLeft", keys::named::left},
    {"ArrowRight", keys::named::right},   {"Insert", keys::named::insert},    {"Delete", keys::named::erase},
    {"Home", keys::named::home},          {"End", keys::named::end},          {"PageUp", keys::named::page_up},
    {"PageDown", keys::named::page_down}, {"F1", keys::named::function(1)},   {"F2", keys::named::function(2)},
    {"F3", keys::named::function(3)},     {"F4", keys::named::function(4)},   {"F5", keys::named::function(5)},
    {"F6", keys::named::function(6)},     {"F7", keys::named::function(7)},   {"F8", keys::named::function(8)},
    {"F9", keys::named::function(9)},     {"F10", keys::named::function(10)},
};

// Keys that type a control code.
constexpr KeyCode control_keys[] = {
    {"Escape", 27},
    {"Enter", 13},
    {"Backspace", 8},
    {"Tab", 9},
};

template <std::size_t count>
const KeyCode* find(const KeyCode (&table)[count], std::string_view name) {
  for (const KeyCode& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

key_press::ShortcutKey shortcut_key(std::string_view key) {
  if (key == "F11") return key_press::ShortcutKey::f11;
  if (key == "Enter") return key_press::ShortcutKey::enter;
  if (key == "a" || key == "A") return key_press::ShortcutKey::letter_a;
  return key_press::ShortcutKey::other;
}

// A printable key as its code page 437 code; "" when the code page lacks it
// or the name is not one character ("Shift", "Dead", two characters). A
// control character is no printable key: the keys that type one are named.
std::string code_page_text(std::string_view key) {
  if (key.size() == 1 && (static_cast<unsigned char>(key[0]) < 0x20 || key[0] == 0x7F)) return "";
  const int code = cp437::code_of_utf8(key);
  return code < 0 ? "" : std::string(1, static_cast<char>(code));
}

}  // namespace

Press read_key_down(std::string_view key, Modifiers modifiers, bool repeat) {
  if (Press press = key_press::shortcut(shortcut_key(key), modifiers.alt, repeat); press.action != Action::none) {
    return press;
  }
  if (const KeyCode* entry = find(control_keys, key)) return Press{Action::key, std::string(1, entry->code)};
  if (const KeyCode* entry = find(named_keys, key)) return Press{Action::key, keys::named_key(entry->code)};
  // With Ctrl or the Command key a letter is the browser's (Ctrl+R, Ctrl+W);
  // Ctrl with Alt is AltGr on some systems, and types.
  if ((modifiers.ctrl && !modifiers.alt) || modifiers.meta) return Press{Action::none, ""};
  std::string code = code_page_text(key);
  if (code.empty()) return Press{Action::none, ""};
  return Press{Action::key, std::move(code)};
}

}  // namespace web_keyboard
