// Which thread runs what, in the types. The one I/O thread owns every
// socket and the address book (IoOnly); the store's calls run on the
// store's threads only, reached through StoreThreads::run; a prover's
// verdict comes back through Provers::prove. Both resume the calling
// coroutine on the I/O thread, so nothing a request touches is shared.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cassert>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "server/failure.h"
#include "server/provers/pool.h"
#include "server/store/store.h"

namespace threads {

using boost::asio::awaitable;

// A value only the I/O thread may touch.
template <class T>
class IoOnly {
 public:
  template <class... Args>
  explicit IoOnly(boost::asio::io_context& io, Args&&... args) : io_(io), value_(std::forward<Args>(args)...) {}
  T& operator*() {
    assert(io_.get_executor().running_in_this_thread());
    return value_;
  }
  T* operator->() { return &**this; }

 private:
  boost::asio::io_context& io_;
  T value_;
};

// Runs `work` on `pool` and resumes the awaiting coroutine on `io` with its
// result, or its exception. The I/O thread counts it as work meanwhile, so
// a stopping server waits for it.
//
// GCC 12 destroys a lambda made inside a co_await expression twice: name
// it first, and hand it on with std::move.
template <class Result, class Work>
awaitable<Result> elsewhere(boost::asio::io_context& io, boost::asio::thread_pool& pool, Work work) {
  auto initiate = [&io, &pool](auto handler, Work work) {
    auto busy = boost::asio::make_work_guard(io);
    boost::asio::post(pool, [handler = std::move(handler), work = std::move(work), busy = std::move(busy)]() mutable {
      std::exception_ptr failure;
      Result result{};
      try {
        result = work();
      } catch (...) {
        failure = std::current_exception();
      }
      auto io_executor = busy.get_executor();
      boost::asio::post(io_executor, [handler = std::move(handler), failure, result = std::move(result),
                                      busy = std::move(busy)]() mutable { handler(failure, std::move(result)); });
    });
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr, Result)>(
      std::move(initiate), boost::asio::use_awaitable, std::move(work));
}

}  // namespace threads

// The store, reached only from its own threads: a blocking database call
// never holds up the I/O thread.
class StoreThreads {
 public:
  StoreThreads(boost::asio::io_context& io, std::unique_ptr<store::Store> store, int threads)
      : io_(io), store_(std::move(store)), pool_(static_cast<std::size_t>(threads)) {}
  ~StoreThreads() { pool_.join(); }

  // work(store) on a store thread; a database failure is thrown back to
  // the caller as failure::StoreFailure.
  template <class Work>
  auto run(Work work) -> threads::awaitable<std::invoke_result_t<Work, store::Store&>> {
    using Result = std::invoke_result_t<Work, store::Store&>;
    store::Store* kept = store_.get();
    // Not a coroutine itself, and its task handed on by name: GCC 12
    // destroys a lambda made inside a co_await expression twice. Callers
    // name their work too.
    if constexpr (std::is_void_v<Result>) {
      auto task = [kept, work = std::move(work)]() mutable {
        guarded([&] { work(*kept); });
        return true;
      };
      return discard(threads::elsewhere<bool>(io_, pool_, std::move(task)));
    } else {
      auto task = [kept, work = std::move(work)]() mutable { return guarded([&] { return work(*kept); }); };
      return threads::elsewhere<Result>(io_, pool_, std::move(task));
    }
  }

  void join() { pool_.join(); }

 private:
  static threads::awaitable<void> discard(threads::awaitable<bool> done) { co_await std::move(done); }
  template <class Call>
  static auto guarded(Call call) {
    try {
      return call();
    } catch (const failure::StoreFailure&) {
      throw;
    } catch (const std::exception& fault) {
      throw failure::StoreFailure(fault.what());
    }
  }

  boost::asio::io_context& io_;
  std::unique_ptr<store::Store> store_;
  boost::asio::thread_pool pool_;
};

// The provers as a coroutine sees them: a verdict comes back on the I/O
// thread, with how long its prover took.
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
