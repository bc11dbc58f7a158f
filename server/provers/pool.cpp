/*
 * Proves recordings on a fixed set of zygotes. submit puts a job on a bounded queue; a worker
 * thread takes it, borrows a free zygote, proves, gives the zygote back and calls the job's done
 * on that same thread. One mutex guards the queue, the free list and the draining flag.
 */
#include "server/provers/pool.h"

#include <utility>

namespace provers {

Zygotes start_zygotes(std::string program, int slots, Limits limits) {
  if (slots <= 0) slots = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  Zygotes zygotes{std::move(program), limits, {}};
  for (int i = 0; i < slots; ++i) zygotes.slots.push_back(std::make_unique<Zygote>(zygotes.program, limits));
  return zygotes;
}

// Twice as many threads as provers: a thread that has its verdict keeps
// the run (a durable commit, waiting for the disk) while the next recording
// is already being proven in its place.
Pool::Pool(Zygotes zygotes, std::size_t queue_limit)
    : queue_limit_(queue_limit), limits_(zygotes.limits), zygotes_(std::move(zygotes.slots)) {
  // free_ borrows from zygotes_, which owns them and so must keep them while workers run.
  for (const auto& zygote : zygotes_) free_.push_back(zygote.get());
  for (std::size_t i = 0; i < 2 * zygotes_.size(); ++i) workers_.emplace_back([this] { work(); });
}

Pool::Pool(std::string program, int workers, std::size_t queue_limit, Limits limits)
    : Pool(start_zygotes(std::move(program), workers, limits), queue_limit) {}

Pool::~Pool() { drain(); }

bool Pool::submit(Job job) {
  std::lock_guard guard(lock_);
  // On false the job is dropped and its done is not called, so the caller must answer for it.
  if (draining_ || queue_.size() >= queue_limit_) return false;
  queue_.push_back(std::move(job));
  ready_.notify_one();
  return true;
}

// Jobs already queued are still proven before this returns. It must not be called from a job's
// done, where a worker would join itself. A later call finds nothing left to join.
void Pool::drain() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock, or a worker about to sleep could miss the wake-up and never be joined.
    draining_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

std::vector<pid_t> Pool::zygote_pids() {
  std::lock_guard guard(lock_);
  std::vector<pid_t> pids;
  for (const auto& zygote : zygotes_) pids.push_back(zygote->pid());
  return pids;
}

Zygote& Pool::take_zygote() {
  std::unique_lock guard(lock_);
  zygote_free_.wait(guard, [this] { return !free_.empty(); });
  Zygote* zygote = free_.back();
  free_.pop_back();
  return *zygote;
}

void Pool::give_back(Zygote& zygote) {
  {
    std::lock_guard guard(lock_);
    free_.push_back(&zygote);
  }
  zygote_free_.notify_one();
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
    Zygote& zygote = take_zygote();
    verdict::Verdict verdict = prove_on(zygote, job.recording, job.with_clock, limits_);
    // Given back before done runs, so a slow done holds up no prover.
    give_back(zygote);
    if (job.done) job.done(std::move(verdict));
  }
}

}  // namespace provers
