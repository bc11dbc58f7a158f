#include "server/provers/proof.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

namespace provers {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t most_output = 16u << 20;

struct Pipes {
  int in[2] = {-1, -1};   // the recording: the prover reads in[0]
  int out[2] = {-1, -1};  // the verdict: the prover writes out[1]
  bool open() { return pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0; }
  // Once the prover holds its ends.
  void close_provers_ends() {
    close_fd(in[0]);
    close_fd(out[1]);
  }
  static void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~Pipes() {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) close_fd(*fd);
  }
};

int left_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Writes the whole text, or as much as the prover takes before it ends or
// the deadline passes; never blocks past the deadline.
void write_all(int fd, const std::string& text, Clock::time_point deadline) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t put = write(fd, text.data() + at, text.size() - at);
    if (put > 0) {
      at += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) return;
    pollfd wanted{fd, POLLOUT, 0};
    if (left_ms(deadline) == 0 || poll(&wanted, 1, left_ms(deadline)) == 0) return;
  }
}

// Reads until the end, the limit or the deadline; false past the deadline.
bool read_until(int fd, std::string& out, Clock::time_point deadline) {
  char buffer[1 << 16];
  for (;;) {
    const int left = left_ms(deadline);
    if (left == 0) return false;
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready != 0;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (out.size() < most_output) out.append(buffer, static_cast<std::size_t>(got));
  }
}

// What the prover said, told by how it ended. Past the CPU limit is the
// recording's doing; a kill (the wall deadline) is the server's, which may
// just have been too busy. A prover that crashed or ran out of memory on a
// recording would do so again: refused, not to be tried again.
verdict::Verdict told(const std::string& output, bool in_time, int status) {
  if (!in_time) return verdict::server_failed("the replay took longer than the server allows");
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    return verdict::refused("the replay took more than the server allows");
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    return verdict::server_failed("the prover was killed");
  }
  const std::size_t end = output.find('\n');
  if (end != std::string::npos && WIFEXITED(status)) return verdict::from_json(output.substr(0, end));
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGSYS) return verdict::refused("the replay could not be finished");
  return verdict::server_failed("the prover ended without a verdict");
}

// The recording in, the verdict out, within the wall time: false once the
// deadline passed.
bool exchange(Pipes& pipes, const std::string& recording, std::string& output, Clock::time_point deadline) {
  write_all(pipes.in[1], recording, deadline);
  Pipes::close_fd(pipes.in[1]);
  return read_until(pipes.out[0], output, deadline);
}

}  // namespace

verdict::Verdict prove_on(Zygote& zygote, const std::string& recording, bool with_clock, const Limits& limits) {
  using How = Zygote::Begun::How;
  Pipes pipes;
  if (!pipes.open()) return verdict::server_failed("no pipe for the prover");
  Zygote::Begun begun = zygote.begin(pipes.in[0], pipes.out[1], with_clock);
  if (begun.how == How::zygote_gone && zygote.restart()) begun = zygote.begin(pipes.in[0], pipes.out[1], with_clock);
  if (begun.how == How::zygote_gone) {
    zygote.restart();
    return verdict::server_failed("no prover zygote could be started");
  }
  if (begun.how == How::not_forked) return verdict::server_failed("the prover could not be started");
  pipes.close_provers_ends();
  const auto deadline = Clock::now() + std::chrono::seconds(limits.wall_seconds);
  std::string output;
  const bool in_time = exchange(pipes, recording, output, deadline);
  if (!in_time) kill(begun.pid, SIGKILL);
  const std::optional<int> status = zygote.finish(std::max(1, left_ms(deadline) / 1000) + 5);
  if (!status) {
    zygote.restart();
    return verdict::server_failed("the prover's zygote died during the proof");
  }
  return told(output, in_time, *status);
}

verdict::Verdict run_prover(const std::string& program, const std::string& recording, bool with_clock,
                            const Limits& limits) {
  Pipes pipes;
  if (!pipes.open()) return verdict::server_failed("no pipe for the prover");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes.in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string cpu = std::to_string(limits.cpu_seconds);
  const std::string memory = std::to_string(limits.memory_bytes);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--cpu"),
                          const_cast<char*>(cpu.c_str()), const_cast<char*>("--memory"),
                          const_cast<char*>(memory.c_str())};
  if (with_clock) argv.push_back(const_cast<char*>("--clock"));
  argv.push_back(nullptr);
  char* no_environment[] = {nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), no_environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return verdict::server_failed("the prover could not be started");
  pipes.close_provers_ends();
  const auto deadline = Clock::now() + std::chrono::seconds(limits.wall_seconds);
  std::string output;
  const bool in_time = exchange(pipes, recording, output, deadline);
  if (!in_time) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return told(output, in_time, status);
}

}  // namespace provers
