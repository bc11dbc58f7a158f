// What a prover process may do once it holds its recording: read it from
// standard input, compute, and write its verdict on standard output. No
// other descriptor, no files, no network, no new processes, no signals but
// to itself.
#pragma once

namespace sandbox {

// Limits a prover sets on itself first thing: CPU seconds, address space
// (none when 0), little written, no core, few descriptors.
void limit_self(int cpu_seconds, long memory_bytes);

// Closes every descriptor but standard input and output. False where
// that failed.
bool keep_only_stdin_and_stdout();

// Installs a system call filter in this process: only what the replay
// needs is let through, anything else fails with EPERM. False where the
// kernel has no such filter.
bool lock_down();

// The zygote's filter, which every prover it forks inherits beneath its
// own: the zygote's few calls (its socket, fork, reaping) and what a
// prover does before its own filter is in place, and the replay's.
bool lock_down_zygote();

}  // namespace sandbox
