#include "prover/one_proof.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "prover/prove.h"
#include "prover/sandbox.h"
#include "prover/sanitized.h"
#include "prover/verdict.h"
#include "recording/format.h"

namespace one_proof {
namespace {

bool read_all(std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > recording::max_file_bytes) return true;  // the replay's check refuses it
  }
}

void say(const verdict::Verdict& verdict) {
  const std::string line = verdict::to_json(verdict) + "\n";
  std::size_t at = 0;
  while (at < line.size()) {
    const ssize_t put = write(STDOUT_FILENO, line.data() + at, line.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    at += static_cast<std::size_t>(put);
  }
}

// The sanitizers' own reports need files and threads, so their builds
// (tests only, never a server's) run without the filter. Every other build
// refuses to replay without it.
bool filtered() {
#if defined(GULPQUEST_SANITIZED)
  return true;
#else
  return sandbox::lock_down();
#endif
}

}  // namespace

int run(const Limits& limits, bool with_clock) {
  if (!sandbox::keep_only_stdin_and_stdout()) {
    say(verdict::server_failed("the prover could not close what it inherited"));
    return 1;
  }
  sandbox::limit_self(limits.cpu_seconds, limits.memory_bytes);
  prove::warm_up();
  if (!filtered()) {
    say(verdict::server_failed("the prover could not install its system call filter"));
    return 1;
  }
  std::string text;
  if (!read_all(text)) {
    say(verdict::refused("the recording could not be read"));
    return 1;
  }
  say(prove::recording(text, with_clock));
  return 0;
}

}  // namespace one_proof
