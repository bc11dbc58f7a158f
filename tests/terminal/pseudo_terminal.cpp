/*
 * Opens a pseudo-terminal, starts curses on its terminal end and holds the other end as the
 * keyboard. start() must answer yes before type() or painted() is called, since both use the
 * descriptors it opens. Bytes written to keyboard become curses' input, and what curses paints is
 * read back from that same descriptor.
 */
#include "tests/terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int arrival_ms = 5000;

}  // namespace

PseudoTerminal::Started PseudoTerminal::start(const char* type, int rows, int columns) {
  keyboard = posix_openpt(O_RDWR | O_NOCTTY);
  if (keyboard < 0 || grantpt(keyboard) != 0 || unlockpt(keyboard) != 0) return Started::no_pseudo_terminal;
  // Without O_NONBLOCK the read loop in painted() would wait for more output instead of ending
  // once the buffer is empty.
  fcntl(keyboard, F_SETFL, O_NONBLOCK);
  // Curses sets the line modes on its output, so both ends are the terminal.
  const int terminal = open(ptsname(keyboard), O_RDWR | O_NOCTTY);
  if (terminal < 0) return Started::no_pseudo_terminal;
  const winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(terminal, TIOCSWINSZ, &size);
  input = fdopen(terminal, "r");
  // dup() gives the output its own descriptor, so the destructor can close both streams.
  output = fdopen(dup(terminal), "w");
  if (input == nullptr || output == nullptr) return Started::no_pseudo_terminal;
  use_tioctl(TRUE);  // the size is the terminal's, whatever LINES and COLUMNS say
  screen = newterm(type, output, input);
  return screen != nullptr ? Started::yes : Started::unknown_type;
}

PseudoTerminal::~PseudoTerminal() {
  if (screen != nullptr) {
    // endwin() still writes to the terminal, so the streams are closed after it.
    endwin();
    delscreen(screen);
  }
  if (input != nullptr) std::fclose(input);
  if (output != nullptr) std::fclose(output);
  if (keyboard >= 0) close(keyboard);
}

bool PseudoTerminal::type(const std::string& bytes) {
  if (write(keyboard, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
  pollfd arrived = {fileno(input), POLLIN, 0};
  return poll(&arrived, 1, arrival_ms) == 1;
}

void PseudoTerminal::discard_output() { painted(); }

std::string PseudoTerminal::painted() {
  std::string text;
  char bytes[4096];
  for (ssize_t got; (got = read(keyboard, bytes, sizeof bytes)) > 0;) text.append(bytes, got);
  return text;
}
