// A fixed pool of provers fed by a bounded queue. Each recording is
// replayed by a process of its own (gulpquest-verify), since the game's
// state is one per process, under limits on CPU, memory and wall time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/verifier/verdict.h"

namespace prover {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers map far more memory than they use, and run slower.
struct Limits {
  int cpu_seconds = 120;
  long memory_bytes = 0;  // none
  int wall_seconds = 240;
};
#else
struct Limits {
  int cpu_seconds = 30;
  long memory_bytes = 512l << 20;
  int wall_seconds = 60;
};
#endif

struct Job {
  std::string recording;
  bool with_clock = false;
  // On a prover's thread, once the verdict is in; no other prover waits
  // for it.
  std::function<void(verdict::Verdict)> done;
};

class Pool {
 public:
  Pool(std::string program, int workers, std::size_t queue_limit, Limits limits);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // False when the queue is full, or the pool is draining.
  bool submit(Job job);
  // Takes nothing more, finishes every job taken, and joins.
  void drain();

 private:
  void work();
  verdict::Verdict prove(const Job& job) const;

  const std::string program_;
  const std::size_t queue_limit_;
  const Limits limits_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool draining_ = false;
  std::counting_semaphore<4096> provers_;  // prover processes running at once
  std::vector<std::thread> workers_;
};

// The one process a job runs: the program with the recording on its
// standard input; what it wrote on its standard output, or why it gave
// nothing.
verdict::Verdict run_prover(const std::string& program, const std::string& recording, bool with_clock,
                            const Limits& limits);

}  // namespace prover
