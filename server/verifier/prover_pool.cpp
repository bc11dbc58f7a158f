/*
 * Proves recordings in child processes, a fresh one for each job. Pool queues jobs under a lock,
 * its threads take them in order, and a semaphore bounds how many children run at once.
 * run_prover() feeds the recording to the child's standard input, reads the verdict from its
 * standard output, and turns a child that fails or overruns into a failed verdict.
 */
#include "server/verifier/prover_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

namespace prover {
namespace {

constexpr std::size_t most_output = 16u << 20;

verdict::Verdict failed(const std::string& why) {
  verdict::Verdict verdict;
  verdict.error = why;
  return verdict;
}

// Writes the whole text, or as much as the child takes before it ends.
void write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t put = write(fd, text.data() + at, text.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    at += static_cast<std::size_t>(put);
  }
}

// Reads until the end, the limit or the deadline; false past the deadline.
bool read_until(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
  char buffer[1 << 16];
  for (;;) {
    // Worked out anew each round, so that interrupted calls and small reads do not stretch the
    // deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready == 0 ? false : true;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    // Past the limit the bytes are still read but dropped, so the child does not block on a full
    // pipe. The size is checked before the append, so the text may pass 16 MiB by less than one
    // buffer.
    if (out.size() < most_output) out.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Pipes {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  ~Pipes() {
    for (int fd : {in[0], in[1], out[0], out[1]}) {
      if (fd >= 0) close(fd);
    }
  }
};

// Setting -1 keeps ~Pipes from closing the number again, when another thread may already have been
// given it for a new file.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

verdict::Verdict run_prover(const std::string& program, const std::string& recording, bool with_clock,
                            const Limits& limits) {
  Pipes pipes;
  // Close-on-exec keeps these ends out of children that other threads spawn meanwhile; a stray
  // copy of a write end would hold back the end of file.
  if (pipe2(pipes.in, O_CLOEXEC) != 0 || pipe2(pipes.out, O_CLOEXEC) != 0) return failed("no pipe for the prover");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not inherit close-on-exec, so the child keeps just these as its
  // input and output.
  posix_spawn_file_actions_adddup2(&actions, pipes.in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // argv points into these strings, so they must live until posix_spawn returns.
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
  if (spawned != 0) return failed("the prover could not be started");
  // The parent's copies must go: read_until() sees the end of the output only once no write end is
  // open.
  close_fd(pipes.in[0]);
  close_fd(pipes.out[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds);
  write_all(pipes.in[1], recording);
  // Gives the child the end of its input.
  close_fd(pipes.in[1]);
  std::string output;
  const bool in_time = read_until(pipes.out[0], output, deadline);
  // The kill comes before waitpid, which would otherwise wait for a child still running; waitpid
  // then reaps it either way.
  if (!in_time) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the signals, because the SIGKILL sent above would match the next test too.
  if (!in_time) return failed("the replay took longer than the server allows");
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    return failed("the replay took more than the server allows");
  }
  const std::size_t end = output.find('\n');
  if (!WIFEXITED(status) || end == std::string::npos) return failed("the replay could not be finished");
  return verdict::from_json(output.substr(0, end));
}

// Twice as many threads as provers: a thread that has its verdict keeps
// the run (a durable commit, waiting for the disk) while the next recording
// is already being proven in its place.
Pool::Pool(std::string program, int workers, std::size_t queue_limit, Limits limits)
    : program_(std::move(program)), queue_limit_(queue_limit), limits_(limits), provers_(workers) {
  // With 4 workers, 8 threads start but at most 4 provers run.
  for (int i = 0; i < 2 * workers; ++i) workers_.emplace_back([this] { work(); });
}

Pool::~Pool() { drain(); }

bool Pool::submit(Job job) {
  std::lock_guard guard(lock_);
  // The limit counts waiting jobs, not those a thread has already taken.
  if (draining_ || queue_.size() >= queue_limit_) return false;
  queue_.push_back(std::move(job));
  ready_.notify_one();
  return true;
}

void Pool::drain() {
  {
    // Set under the lock, so a worker between its check and its wait cannot miss the wake-up.
    std::lock_guard guard(lock_);
    draining_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) {
    // Lets the destructor drain again after an earlier drain().
    if (worker.joinable()) worker.join();
  }
}

void Pool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock guard(lock_);
      ready_.wait(guard, [this] { return draining_ || !queue_.empty(); });
      if (queue_.empty()) return;  // draining, and nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Waits with the queue's lock released, so submit() is not held up while all provers are busy.
    provers_.acquire();
    verdict::Verdict verdict = prove(job);
    // Released before done runs, so another thread can start proving while this one stores the
    // run.
    provers_.release();
    if (job.done) job.done(std::move(verdict));
  }
}

verdict::Verdict Pool::prove(const Job& job) const {
  return run_prover(program_, job.recording, job.with_clock, limits_);
}

}  // namespace prover
