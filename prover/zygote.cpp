#include "prover/zygote.h"

#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "prover/prove.h"
#include "prover/sandbox.h"
#include "prover/sanitized.h"
#include "prover/zygote_protocol.h"

namespace zygote {
namespace {

constexpr int pool = STDIN_FILENO;

struct Received {
  zygote_protocol::Job job;
  int recording = -1;
  int verdict = -1;
};

// The next job, or none once the pool has gone (or sent nonsense).
std::optional<Received> next_job() {
  Received received;
  iovec part{&received.job, sizeof received.job};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  while ((got = recvmsg(pool, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (got != sizeof received.job || header == nullptr || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(2 * sizeof(int))) {
    return std::nullopt;
  }
  int fds[2];
  std::memcpy(fds, CMSG_DATA(header), sizeof fds);
  received.recording = fds[0];
  received.verdict = fds[1];
  return received;
}

bool tell(zygote_protocol::Kind kind, int value) {
  const zygote_protocol::Report report{kind, value};
  ssize_t put;
  while ((put = send(pool, &report, sizeof report, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return put == sizeof report;
}

// In the forked prover: the job's pipes become its standard input and
// output, over the socket to the pool; one_proof::run closes the rest.
[[noreturn]] void become_prover(const Received& received, const one_proof::Limits& limits) {
  if (dup2(received.recording, STDIN_FILENO) < 0 || dup2(received.verdict, STDOUT_FILENO) < 0) _exit(1);
  _exit(one_proof::run(limits, received.job.with_clock != 0));
}

// As a prover's, the sanitizers' builds go without (one_proof.cpp); a
// zygote without its filter serves nothing, and the pool finds it gone.
bool filtered() {
#if defined(GULPQUEST_SANITIZED)
  return true;
#else
  return sandbox::lock_down_zygote();
#endif
}

}  // namespace

int serve(const one_proof::Limits& limits) {
  // Gone with the server (a server already gone closed the socket, and
  // the first read ends the loop); nothing kept but the socket to it and
  // the standard output and error it was given, /dev/null.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  syscall(SYS_close_range, 3u, ~0u, 0u);
  prove::warm_up();
  if (!filtered()) return 1;
  while (const std::optional<Received> received = next_job()) {
    const pid_t child = fork();
    if (child == 0) become_prover(*received, limits);
    const int fork_error = errno;
    close(received->recording);
    close(received->verdict);
    if (child < 0) {
      if (!tell(zygote_protocol::Kind::not_started, fork_error)) return 1;
      continue;
    }
    if (!tell(zygote_protocol::Kind::started, child)) return 1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!tell(zygote_protocol::Kind::ended, status)) return 1;
  }
  return 0;
}

}  // namespace zygote
