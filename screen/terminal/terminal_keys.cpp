/*
 * Turns one curses read into the text the game's key queue takes. key_text splits on the status: a
 * character goes through character_text, a curses key code through three constant tables searched
 * in turn. What neither path knows becomes the empty string, which take_keys in terminal_loop does
 * not queue.
 */
#include "screen/terminal/terminal_keys.h"

#include "screen/cp437.h"
#include "screen/keys.h"

namespace terminal_keys {
namespace {

constexpr wint_t first_upper_code = 0x80;
constexpr wint_t delete_character = 0x7F;  // what most terminals send for Backspace

struct KeyCode {
  int key;
  char code;
};

constexpr KeyCode named_keys[] = {
    {KEY_UP, keys::named::up},
    {KEY_DOWN, keys::named::down},
    {KEY_LEFT, keys::named::left},
    {KEY_RIGHT, keys::named::right},
    {KEY_IC, keys::named::insert},
    {KEY_DC, keys::named::erase},
    {KEY_HOME, keys::named::home},
    {KEY_END, keys::named::end},
    {KEY_PPAGE, keys::named::page_up},
    {KEY_NPAGE, keys::named::page_down},
    {KEY_F(1), keys::named::function(1)},
    {KEY_F(2), keys::named::function(2)},
    {KEY_F(3), keys::named::function(3)},
    {KEY_F(4), keys::named::function(4)},
    {KEY_F(5), keys::named::function(5)},
    {KEY_F(6), keys::named::function(6)},
    {KEY_F(7), keys::named::function(7)},
    {KEY_F(8), keys::named::function(8)},
    {KEY_F(9), keys::named::function(9)},
    {KEY_F(10), keys::named::function(10)},
};

// The keypad's corners, the arrows with Shift, and the VT220's Find and
// Select (where Home and End are) are the same keys to the game.
constexpr KeyCode same_keys[] = {
    {KEY_A1, keys::named::home},      {KEY_A3, keys::named::page_up},   {KEY_C1, keys::named::end},
    {KEY_C3, keys::named::page_down}, {KEY_SR, keys::named::up},        {KEY_SF, keys::named::down},
    {KEY_SLEFT, keys::named::left},   {KEY_SRIGHT, keys::named::right}, {KEY_SHOME, keys::named::home},
    {KEY_SEND, keys::named::end},     {KEY_FIND, keys::named::home},    {KEY_SELECT, keys::named::end},
};

// Keys curses names that type a control code.
constexpr KeyCode control_keys[] = {{KEY_ENTER, 13}, {KEY_BACKSPACE, 8}};

// The returned pointer stays good because the tables live as long as the program; null sends
// key_text on to its next table.
template <std::size_t count>
const KeyCode* find(const KeyCode (&table)[count], wint_t key) {
  for (const KeyCode& entry : table) {
    if (static_cast<wint_t>(entry.key) == key) return &entry;
  }
  return nullptr;
}

std::string character_text(wint_t character) {
  // Both line ends become 13, the same text KEY_ENTER gets from control_keys.
  if (character == '\n' || character == '\r') return "\r";
  if (character == delete_character) return "\b";
  // Control characters pass unchanged too: Escape stays the single byte 27.
  if (character < first_upper_code) return std::string(1, static_cast<char>(character));
  const int code = cp437::code_of(static_cast<char32_t>(character));
  // Codes below 0x80 are dropped, since as a byte they would read as an ASCII or control key; é
  // (U+00E9) is 0x82 and passes. The cast keeps the comparison signed: against an unsigned wint_t,
  // -1 would count as huge and pass.
  return code >= static_cast<int>(first_upper_code) ? std::string(1, static_cast<char>(code)) : "";
}

}  // namespace

std::string key_text(int status, wint_t key) {
  if (status == OK) return character_text(key);
  if (status != KEY_CODE_YES) return "";
  // Control keys give their bare byte, while the other two tables go through keys::named_key.
  if (const KeyCode* entry = find(control_keys, key)) return std::string(1, entry->code);
  if (const KeyCode* entry = find(named_keys, key)) return keys::named_key(entry->code);
  if (const KeyCode* entry = find(same_keys, key)) return keys::named_key(entry->code);
  return "";
}

}  // namespace terminal_keys
