// The store, reached only from its own threads: a blocking database call
// never holds up the I/O thread.
#pragma once

#include <memory>
#include <type_traits>

#include "server/failure.h"
#include "server/store/store.h"
#include "server/threads.h"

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
