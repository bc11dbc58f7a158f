// Curses started on a pseudo-terminal under a named terminal type, as the
// game starts it on a real one; the test holds the other end, the keyboard.
#pragma once

#include <curses.h>

#include <cstdio>
#include <string>

class PseudoTerminal {
 public:
  enum class Started { yes, no_pseudo_terminal, unknown_type };

  // A terminal of the size; unknown_type when the machine has no terminfo
  // entry for the type.
  Started start(const char* type, int rows = 24, int columns = 80);
  ~PseudoTerminal();

  // Sends the bytes as typed keys; false if they never reach curses' end.
  bool type(const std::string& bytes);

  // What curses painted goes to the keyboard's end; nobody looks at it.
  void discard_output();

  // What curses painted since the last look, as the terminal got it.
  std::string painted();

 private:
  int keyboard = -1;
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  SCREEN* screen = nullptr;
};
