// The command line, kept for argument_text(), and the two options that
// answer without opening a screen.
#pragma once

#include <string>

void remember_arguments(int argc, char** argv);
void set_argument_text(const std::string& text);

// Prints the usage for --help or the version for --version on standard
// output and returns true; false for any other command line.
bool print_info_option(int argc, char** argv);
