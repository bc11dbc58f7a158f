// One recording replayed headless to its end: what it proves.
#pragma once

#include <string>

#include "prover/verdict.h"

namespace prove {

// What a first replay would start lazily, done once in the process that
// forks the provers, so that each starts with it.
void warm_up();

// With `with_clock`, the verdict also holds the recorded clock at each
// line, for the server to set beside the times the lines reached it.
verdict::Verdict recording(const std::string& text, bool with_clock);

}  // namespace prove
