// What a prover process may do once it holds its recording: compute, and
// write its verdict. No files, no network, no new processes.
#pragma once

namespace sandbox {

// Limits a prover sets on itself first thing: CPU seconds, address space
// (none when 0), little written, no core, few descriptors.
void limit_self(int cpu_seconds, long memory_bytes);

// Installs a system call filter in this process: anything but memory,
// reading and writing the descriptors it has, the clock and ending fails
// with EPERM. False where the kernel has no such filter.
bool lock_down();

}  // namespace sandbox
