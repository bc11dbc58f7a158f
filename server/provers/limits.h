// What one proof may cost: CPU seconds and memory, which the prover sets
// on itself, and the wall time after which the pool kills it.
#pragma once

namespace provers {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers map far more memory than they use, and run slower.
struct Limits {
  int cpu_seconds = 120;
  long memory_bytes = 0;  // none
  int wall_seconds = 240;
};
#else
struct Limits {
  int cpu_seconds = 30;
  long memory_bytes = 512l << 20;
  int wall_seconds = 60;
};
#endif

}  // namespace provers
