/*
 * Confines the calling process in two steps. limit_self sets kernel resource limits, and lock_down
 * then installs a seccomp filter that answers system calls off its list with an error. The filter
 * leaves out opening files, so whatever the process has to open must be open before lock_down
 * runs.
 */
#include "server/verifier/sandbox.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace sandbox {

void limit_self(int cpu_seconds, long memory_bytes) {
  // At the soft limit the kernel sends SIGXCPU, at the hard one SIGKILL: 30 gives a signal at 30 s
  // of CPU time and a certain end at 31 s.
  const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  if (memory_bytes > 0) {
    const rlimit memory{static_cast<rlim_t>(memory_bytes), static_cast<rlim_t>(memory_bytes)};
    setrlimit(RLIMIT_AS, &memory);
  }
  // Standard output may be a file when run by hand; the filter forbids
  // opening any other.
  const rlimit output{16u << 20, 16u << 20};
  setrlimit(RLIMIT_FSIZE, &output);
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  const rlimit files{16, 16};
  setrlimit(RLIMIT_NOFILE, &files);
}

namespace {

// Two instructions: on a match the return right after it runs, otherwise the jump skips that one
// return and lands on the next pair.
#define ALLOW(name) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_##name, 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)

}  // namespace

bool lock_down() {
#if defined(__x86_64__)
  // The architecture is tested first because call numbers mean different calls on different ones.
  // The number is then loaded once, and each ALLOW compares against it.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      ALLOW(read),
      ALLOW(write),
      ALLOW(writev),
      ALLOW(close),
      ALLOW(fstat),
      ALLOW(newfstatat),
      ALLOW(lseek),
      ALLOW(brk),
      ALLOW(mmap),
      ALLOW(munmap),
      ALLOW(mremap),
      ALLOW(mprotect),
      ALLOW(madvise),
      ALLOW(futex),
      ALLOW(clock_gettime),
      ALLOW(gettimeofday),
      ALLOW(getpid),
      ALLOW(gettid),
      ALLOW(tgkill),
      ALLOW(rt_sigreturn),
      ALLOW(rt_sigprocmask),
      ALLOW(rt_sigaction),
      ALLOW(exit),
      ALLOW(exit_group),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without this flag the kernel refuses a filter from an unprivileged process.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

}  // namespace sandbox
