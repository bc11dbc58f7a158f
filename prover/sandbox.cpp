#include "prover/sandbox.h"

#include <linux/audit.h>
#include <linux/close_range.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace sandbox {

void limit_self(int cpu_seconds, long memory_bytes) {
  const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  if (memory_bytes > 0) {
    const rlimit memory{static_cast<rlim_t>(memory_bytes), static_cast<rlim_t>(memory_bytes)};
    setrlimit(RLIMIT_AS, &memory);
  }
  // Standard output may be a file when run by hand.
  const rlimit output{16u << 20, 16u << 20};
  setrlimit(RLIMIT_FSIZE, &output);
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  const rlimit files{16, 16};
  setrlimit(RLIMIT_NOFILE, &files);
}

bool keep_only_stdin_and_stdout() { return syscall(SYS_close_range, 2u, ~0u, 0u) == 0; }

namespace {

constexpr std::uint32_t allow = SECCOMP_RET_ALLOW;
constexpr std::uint32_t deny = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
constexpr std::uint32_t number_at = offsetof(seccomp_data, nr);
constexpr std::uint32_t arch_at = offsetof(seccomp_data, arch);
// An argument's two halves (little-endian).
constexpr std::uint32_t low_half(int argument) {
  return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
}
constexpr std::uint32_t high_half(int argument) { return low_half(argument) + 4; }

#define ALLOW(name) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_##name, 0, 1), BPF_STMT(BPF_RET | BPF_K, allow)
// The call, only where its argument `at` (0 the first) is `value`, which
// is small and not negative: either way it returns, so the number stays
// loaded for the next test only when it is not this call.
#define ALLOW_WHERE(name, at, value)                                                                        \
  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_##name, 0, 6), BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low_half(at)), \
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(value), 0, 3),                         \
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, high_half(at)), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),      \
      BPF_STMT(BPF_RET | BPF_K, allow), BPF_STMT(BPF_RET | BPF_K, deny)
// The same where that argument is either of two values.
#define ALLOW_WHERE_EITHER(name, at, one, other)                                                            \
  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_##name, 0, 7), BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low_half(at)), \
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(one), 1, 0),                           \
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(other), 0, 3),                         \
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, high_half(at)), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),      \
      BPF_STMT(BPF_RET | BPF_K, allow), BPF_STMT(BPF_RET | BPF_K, deny)

bool install(const sock_filter* filter, std::size_t size) {
  const sock_fprog program{static_cast<unsigned short>(size), const_cast<sock_filter*>(filter)};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

#if defined(__x86_64__)
// The replay's: what a prover does once it holds its recording.
#define REPLAY_CALLS \
  ALLOW_WHERE(read, 0, STDIN_FILENO),     /* the recording */                        \
      ALLOW_WHERE(write, 0, STDOUT_FILENO), /* the verdict */                        \
      ALLOW(brk), ALLOW(mmap), ALLOW(munmap), ALLOW(mremap), ALLOW(madvise), /* the allocator */ \
      ALLOW(clock_gettime), /* the clock, where the vDSO falls back on the kernel */ \
      /* A one-time initialisation (std::call_once) ends by waking any thread */   \
      /* that waits for it; there is none, but the call is made. */                \
      ALLOW_WHERE(futex, 1, FUTEX_WAKE_PRIVATE),                                     \
      ALLOW(exit_group), ALLOW(exit)

bool lock_down() {
  const pid_t self = getpid();
  const sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arch_at),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, number_at),
      REPLAY_CALLS,
      // abort() on a failed assertion: it signals its own thread.
      ALLOW(getpid),
      ALLOW(gettid),
      ALLOW_WHERE(tgkill, 0, self),
      BPF_STMT(BPF_RET | BPF_K, deny),
  };
  return install(filter, std::size(filter));
}

bool lock_down_zygote() {
  const pid_t self = getpid();
  const sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arch_at),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, number_at),
      // The zygote's own: a job and its two pipes in, a report out, on the
      // socket to the pool (fd 0)...
      ALLOW_WHERE(recvmsg, 0, STDIN_FILENO),
      ALLOW_WHERE(sendto, 0, STDIN_FILENO),
      // ...a process forked as fork() forks (no thread), its ends of the
      // pipes closed, and the process reaped.
      ALLOW_WHERE(clone, 0, CLONE_CHILD_CLEARTID | CLONE_CHILD_SETTID | SIGCHLD),
      ALLOW(close),
      ALLOW(wait4),
      // The forked prover's, before it installs its own filter: its pipes
      // put in place, everything else closed, its limits on itself, and
      // the filter.
      ALLOW(set_robust_list),
      ALLOW(dup2),
      ALLOW(close_range),
      ALLOW_WHERE(prlimit64, 0, 0),
      ALLOW_WHERE_EITHER(prctl, 0, PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP),
      ALLOW(getpid),
      ALLOW(gettid),
      ALLOW_WHERE(tgkill, 0, self),
      REPLAY_CALLS,
      BPF_STMT(BPF_RET | BPF_K, deny),
  };
  return install(filter, std::size(filter));
}
#else
bool lock_down() { return false; }
bool lock_down_zygote() { return false; }
#endif

}  // namespace sandbox
