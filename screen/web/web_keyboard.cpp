#include "screen/web/web_keyboard.h"

#include "screen/cp437.h"
#include "screen/keys.h"

namespace web_keyboard {
namespace {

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

Action shortcut(std::string_view key, Modifiers modifiers) {
  if (key == "F11" || (modifiers.alt && key == "Enter")) return Action::toggle_full_screen;
  if (modifiers.alt && (key == "a" || key == "A")) return Action::toggle_shape;
  return Action::none;
}

// The one character of UTF-8 a printable key names, or -1 when the name is
// not one character ("Shift", "Dead", two characters).
long single_character(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() != length) return -1;
  long character = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    character = character << 6 | (next & 0x3F);
  }
  return character;
}

// A printable key as its code page 437 code; "" when the code page lacks it.
std::string code_page_text(std::string_view key) {
  const long character = single_character(key);
  if (character < 0x20) return "";
  if (character < 0x7F) return std::string(1, static_cast<char>(character));
  const int code = cp437::code_of(static_cast<char32_t>(character));
  return code < 0 ? "" : std::string(1, static_cast<char>(code));
}

}  // namespace

Press read_key_down(std::string_view key, Modifiers modifiers, bool repeat) {
  if (const Action action = shortcut(key, modifiers); action != Action::none) {
    return Press{repeat ? Action::held_shortcut : action, ""};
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
