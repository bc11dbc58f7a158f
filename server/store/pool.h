// A small pool of database connections shared by the threads of one Store:
// each call borrows one, made when none is free and fewer than the limit
// exist, and gives it back when done. A connection found broken is dropped,
// so the next borrower makes a fresh one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace store {

template <class Connection>
class Pool {
 public:
  using Make = std::function<std::unique_ptr<Connection>()>;
  Pool(std::size_t limit, Make make) : limit_(limit), make_(std::move(make)) {}

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> connection) : pool_(pool), connection_(std::move(connection)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.give_back(std::move(connection_)); }
    Connection& operator*() { return *connection_; }
    Connection* operator->() { return connection_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<Connection> connection_;
  };

  Lease borrow() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || made_ < limit_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
    ++made_;
    lock.unlock();
    try {
      return Lease(*this, make_());
    } catch (...) {
      lock.lock();
      --made_;
      freed_.notify_one();
      throw;
    }
  }

  // Drops the idle connections: one was found closed by the database, and
  // the others, older, most likely are too.
  void drop_idle() {
    std::lock_guard lock(mutex_);
    made_ -= idle_.size();
    idle_.clear();
    freed_.notify_all();
  }

  // Keeps a connection made before the pool was used (the one that migrated).
  void keep(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    ++made_;
    idle_.push_back(std::move(connection));
  }

 private:
  void give_back(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (connection && connection->healthy()) {
      idle_.push_back(std::move(connection));
    } else {
      --made_;
    }
    freed_.notify_one();
  }

  std::size_t limit_;
  Make make_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t made_ = 0;
};

}  // namespace store
