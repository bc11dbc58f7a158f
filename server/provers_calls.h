// The provers as a coroutine sees them: a verdict comes back on the I/O
// thread, with how long its prover took.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/threads.h"
#include "server/provers/pool.h"

class Provers {
 public:
  Provers(boost::asio::io_context& io, provers::Zygotes zygotes, std::size_t queue)
      : io_(io), pool_(std::move(zygotes), queue) {}

  struct Proof {
    std::optional<verdict::Verdict> verdict;  // nullopt: every prover busy, or stopping
    std::int64_t ms = 0;                      // from the queue to the verdict
  };
  threads::awaitable<Proof> prove(std::string recording, bool with_clock);
  void drain() { pool_.drain(); }

 private:
  boost::asio::io_context& io_;
  provers::Pool pool_;
};

// Not a coroutine: see threads::elsewhere.
inline threads::awaitable<Provers::Proof> Provers::prove(std::string recording, bool with_clock) {
  auto initiate = [this](auto handler, std::string recording, bool with_clock) {
    auto shared = std::make_shared<decltype(handler)>(std::move(handler));
    auto busy = std::make_shared<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        boost::asio::make_work_guard(io_));
    const auto started = std::chrono::steady_clock::now();
    provers::Job job;
    job.recording = std::move(recording);
    job.with_clock = with_clock;
    job.done = [this, shared, busy, started](verdict::Verdict verdict) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      boost::asio::post(io_, [shared, busy, verdict = std::move(verdict), ms]() mutable {
        (*shared)(Proof{std::move(verdict), ms});
      });
    };
    if (!pool_.submit(std::move(job))) {
      boost::asio::post(io_, [shared, busy] { (*shared)(Proof{}); });
    }
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(Proof)>(
      std::move(initiate), boost::asio::use_awaitable, std::move(recording), with_clock);
}
