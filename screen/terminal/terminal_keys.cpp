#include "screen/terminal/terminal_keys.h"

#include "screen/cp437.h"

namespace terminal_keys {
namespace {

// Named keys are code 255 and the letter of the old keyboard's scan code.
constexpr char named = '\xFF';
constexpr wint_t first_upper_code = 0x80;
constexpr wint_t delete_character = 0x7F;  // what most terminals send for Backspace

struct KeyCode {
  int key;
  char code;
};

constexpr KeyCode named_keys[] = {
    {KEY_UP, 'H'},   {KEY_DOWN, 'P'}, {KEY_LEFT, 'K'}, {KEY_RIGHT, 'M'}, {KEY_IC, 'R'},
    {KEY_DC, 'S'},   {KEY_HOME, 'G'}, {KEY_END, 'O'},  {KEY_PPAGE, 'I'}, {KEY_NPAGE, 'Q'},
    {KEY_F(1), ';'}, {KEY_F(2), '<'}, {KEY_F(3), '='}, {KEY_F(4), '>'},  {KEY_F(5), '?'},
    {KEY_F(6), '@'}, {KEY_F(7), 'A'}, {KEY_F(8), 'B'}, {KEY_F(9), 'C'},  {KEY_F(10), 'D'},
};

// The keypad's corners, the arrows with Shift, and the VT220's Find and
// Select (where Home and End are) are the same keys to the game.
constexpr KeyCode same_keys[] = {
    {KEY_A1, 'G'},    {KEY_A3, 'I'},     {KEY_C1, 'O'},    {KEY_C3, 'Q'},   {KEY_SR, 'H'},   {KEY_SF, 'P'},
    {KEY_SLEFT, 'K'}, {KEY_SRIGHT, 'M'}, {KEY_SHOME, 'G'}, {KEY_SEND, 'O'}, {KEY_FIND, 'G'}, {KEY_SELECT, 'O'},
};

// Keys curses names that type a control code.
constexpr KeyCode control_keys[] = {{KEY_ENTER, 13}, {KEY_BACKSPACE, 8}};

template <std::size_t count>
const KeyCode* find(const KeyCode (&table)[count], wint_t key) {
  for (const KeyCode& entry : table) {
    if (static_cast<wint_t>(entry.key) == key) return &entry;
  }
  return nullptr;
}

std::string character_text(wint_t character) {
  if (character == '\n' || character == '\r') return "\r";
  if (character == delete_character) return "\b";
  if (character < first_upper_code) return std::string(1, static_cast<char>(character));
  const int code = cp437::code_of(static_cast<char32_t>(character));
  return code >= static_cast<int>(first_upper_code) ? std::string(1, static_cast<char>(code)) : "";
}

}  // namespace

std::string key_text(int status, wint_t key) {
  if (status == OK) return character_text(key);
  if (status != KEY_CODE_YES) return "";
  if (const KeyCode* entry = find(control_keys, key)) return std::string(1, entry->code);
  if (const KeyCode* entry = find(named_keys, key)) return std::string{named, entry->code};
  if (const KeyCode* entry = find(same_keys, key)) return std::string{named, entry->code};
  return "";
}

}  // namespace terminal_keys
