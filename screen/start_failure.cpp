/*
 * Prints the message to standard error, adding its line end.
 */
#include "screen/start_failure.h"

#include <cstdio>

void report_start_failure(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
