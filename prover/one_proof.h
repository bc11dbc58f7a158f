// A prover's whole life once it holds its recording on standard input and
// the verdict's way out on standard output: every other descriptor
// closed, its limits and its system call filter in place, then the
// replay, and its verdict written.
#pragma once

namespace one_proof {

struct Limits {
  int cpu_seconds = 30;
  long memory_bytes = 0;  // none
};

// The status to end with.
int run(const Limits& limits, bool with_clock);

}  // namespace one_proof
