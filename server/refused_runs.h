// What the server remembers of recordings it refused, by their bytes'
// hash: the same file sent again is answered at once, without a replay,
// so nobody can spend the provers on one refused file again and again.
// Bounded: the least recently sent are forgotten first.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class RefusedRuns {
 public:
  struct Refusal {
    std::string error;
    int line = 0;
  };
  explicit RefusedRuns(std::size_t most = 20'000) : most_(most) {}

  std::optional<Refusal> find(const std::string& hash) {
    const auto found = index_.find(hash);
    if (found == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }

  void remember(const std::string& hash, Refusal refusal) {
    if (const auto found = index_.find(hash); found != index_.end()) {
      order_.erase(found->second);
      index_.erase(found);
    }
    order_.emplace_front(hash, std::move(refusal));
    index_[hash] = order_.begin();
    if (order_.size() > most_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<std::string, Refusal>;
  std::size_t most_;
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};
