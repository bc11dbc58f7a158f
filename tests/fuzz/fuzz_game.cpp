// The fuzz target: any bytes are a script of keys and pauses for one
// program, played from its start through the headless front end with every
// frame checked. A check that fails, a crash or a hang is a finding.
#include <cstdio>
#include <cstdlib>

#include "tests/long_play/driver.h"
#include "tests/long_play/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long_play::Outcome outcome = long_play::replay({long_play::program_from_bytes(data, size)});
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "%s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
