// The command line, kept for argument_text(), the option that picks the
// terminal, and the two options that answer without opening a screen.
#pragma once

#include <string>

void remember_arguments(int argc, char** argv);
void set_argument_text(const std::string& text);

// Whether --terminal asks for the terminal front end.
bool terminal_asked(int argc, char** argv);

// Prints the usage for --help or the version for --version on standard
// output and returns true; false for any other command line.
bool print_info_option(int argc, char** argv);
