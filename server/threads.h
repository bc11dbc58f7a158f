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
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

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
