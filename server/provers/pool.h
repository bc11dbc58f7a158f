// A fixed pool of provers fed by a bounded queue. Each recording is
// replayed by a process of its own, since the game's state is one per
// process, under limits on CPU, memory and wall time: forked, with its
// limits and filter in place, by one of the zygotes the server started
// first thing, one zygote per prover slot.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "prover/verdict.h"
#include "server/provers/limits.h"
#include "server/provers/proof.h"
#include "server/provers/zygote.h"

namespace provers {

// The zygotes, one per prover slot, and what they were started with.
struct Zygotes {
  std::string program;
  Limits limits;
  std::vector<std::unique_ptr<Zygote>> slots;
};

// To be called first thing in the server's main, before it opens any
// socket or its store, so that the zygotes hold nothing of the server's:
// `slots` of them (the cores where 0).
Zygotes start_zygotes(std::string program, int slots, Limits limits = {});

struct Job {
  std::string recording;
  bool with_clock = false;
  // On a prover's thread, once the verdict is in; no other prover waits
  // for it.
  std::function<void(verdict::Verdict)> done;
};

class Pool {
 public:
  Pool(Zygotes zygotes, std::size_t queue_limit);
  // Starts its own zygotes, now: for the tools and tests.
  Pool(std::string program, int workers, std::size_t queue_limit, Limits limits);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // False when the queue is full, or the pool is draining.
  bool submit(Job job);
  // Takes nothing more, finishes every job taken, and joins.
  void drain();

  // The zygotes' pids, for the tests that end one.
  std::vector<pid_t> zygote_pids();

 private:
  void work();
  Zygote& take_zygote();
  void give_back(Zygote& zygote);

  const std::size_t queue_limit_;
  const Limits limits_;
  std::vector<std::unique_ptr<Zygote>> zygotes_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::condition_variable zygote_free_;
  std::deque<Job> queue_;
  std::vector<Zygote*> free_;
  bool draining_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace provers

// The name the server's code knew the pool by.
namespace prover = provers;
