/*
 * Keeps one helper process running and talks to it over a socket pair that preserves message
 * bounds. A job goes out with two descriptors attached, then one report tells that a prover
 * started and a later one how it ended. begin() and finish() must alternate, since both read the
 * same socket and tell reports apart only by their kind. A failed start leaves socket_ at -1,
 * which alive() reads, and both calls then return their failure value at once.
 */
#include "server/provers/zygote.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "prover/zygote_protocol.h"

namespace provers {
namespace {

void reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Silence for the whole time, a failed poll, a closed peer (recv gives 0) and a message of the
// wrong size all come back as nullopt, so callers treat each as a lost zygote.
std::optional<zygote_protocol::Report> hear(int socket, int seconds) {
  pollfd wanted{socket, POLLIN, 0};
  int ready;
  while ((ready = poll(&wanted, 1, seconds * 1000)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return std::nullopt;
  zygote_protocol::Report report;
  ssize_t got;
  while ((got = recv(socket, &report, sizeof report, 0)) < 0 && errno == EINTR) {
  }
  if (got != sizeof report) return std::nullopt;
  return report;
}

}  // namespace

Zygote::Zygote(std::string program, const Limits& limits) : program_(std::move(program)), limits_(limits) { start(); }

Zygote::~Zygote() { stop(); }

bool Zygote::restart() {
  stop();
  start();
  return alive();
}

// The zygote's end of the pair becomes its standard input; the server's
// end, like every descriptor the pool opens, is closed on exec.
void Zygote::start() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string cpu = std::to_string(limits_.cpu_seconds);
  const std::string memory = std::to_string(limits_.memory_bytes);
  std::vector<char*> argv{const_cast<char*>(program_.c_str()),
                          const_cast<char*>("--zygote"),
                          const_cast<char*>("--cpu"),
                          const_cast<char*>(cpu.c_str()),
                          const_cast<char*>("--memory"),
                          const_cast<char*>(memory.c_str()),
                          nullptr};
  char* no_environment[] = {nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), no_environment);
  posix_spawn_file_actions_destroy(&actions);
  // The server must drop its copy of the child's end: while it stayed open, the zygote's death
  // would not show as end of file on pair[0], and hear() would wait out its full time.
  close(pair[1]);
  if (spawned != 0) {
    close(pair[0]);
    return;
  }
  pid_ = pid;
  socket_ = pair[0];
}

void Zygote::stop() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  // The test matters because kill() with -1 would signal every process the server may signal. The
  // reap after it leaves no zombie behind.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    reap(pid_);
  }
  pid_ = -1;
}

Zygote::Begun Zygote::begin(int recording, int verdict, bool with_clock) {
  using How = Begun::How;
  if (!alive()) return Begun{};
  zygote_protocol::Job job{static_cast<std::uint8_t>(with_clock ? 1 : 0)};
  iovec part{&job, sizeof job};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN counts the header and the two descriptors without the trailing padding that
  // CMSG_SPACE added to the buffer.
  header->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int fds[2] = {recording, verdict};
  std::memcpy(CMSG_DATA(header), fds, sizeof fds);
  ssize_t put;
  // MSG_NOSIGNAL turns a write to a dead zygote into an error return; without it SIGPIPE could end
  // the whole server.
  while ((put = sendmsg(socket_, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  if (put != sizeof job) return Begun{};
  // A zygote that forks at all answers at once.
  const std::optional<zygote_protocol::Report> report = hear(socket_, 10);
  if (!report) return Begun{};
  if (report->kind == zygote_protocol::Kind::not_started) return Begun{How::not_forked, -1};
  if (report->kind != zygote_protocol::Kind::started) return Begun{};
  return Begun{How::started, static_cast<pid_t>(report->value)};
}

std::optional<int> Zygote::finish(int seconds) {
  if (!alive()) return std::nullopt;
  const std::optional<zygote_protocol::Report> report = hear(socket_, seconds);
  if (!report || report->kind != zygote_protocol::Kind::ended) return std::nullopt;
  return report->value;
}

}  // namespace provers
