#include "screen/terminal/terminal_input.h"

#include <curses.h>

#include "screen/terminal/terminal_keys.h"

namespace terminal_input {
namespace {

// Escape otherwise waits a second for the rest of a key's sequence.
constexpr int escape_delay_ms = 25;

struct Sequence {
  const char* bytes;
  int key;
};

// What the cursor and editing keys send on terminals whose description names
// other sequences: the ANSI cursor keys in either cursor mode, and the Home
// and End of the VT220 and rxvt families. Only added where they mean nothing
// else.
constexpr Sequence common_sequences[] = {
    {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},  {"\033[F", KEY_END},  {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
};

void define_common_sequences() {
  for (const Sequence& sequence : common_sequences) {
    if (key_defined(sequence.bytes) == 0) define_key(sequence.bytes, sequence.key);
  }
}

}  // namespace

void start() {
  set_escdelay(escape_delay_ms);
  cbreak();  // Ctrl+C still interrupts, as in any program
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  define_common_sequences();
}

Input read() {
  wint_t key;
  const int status = get_wch(&key);
  if (status == ERR) return {};
  if (status == KEY_CODE_YES && key == KEY_RESIZE) return {true, true, ""};
  return {true, false, terminal_keys::key_text(status, key)};
}

}  // namespace terminal_input
