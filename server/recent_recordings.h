// What the server remembers of the recordings sent lately, by their
// bytes' hash: the refused ones with why, the kept ones with their run. The
// same file sent again is answered at once, without a replay, so nobody can
// spend the provers on one file again and again. Bounded: the least
// recently sent are forgotten first.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

template <class Value>
class Recent {
 public:
  explicit Recent(std::size_t most = 20'000) : most_(most) {}

  std::optional<Value> find(const std::string& hash) {
    const auto found = index_.find(hash);
    if (found == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }

  void remember(const std::string& hash, Value value) {
    if (const auto found = index_.find(hash); found != index_.end()) {
      order_.erase(found->second);
      index_.erase(found);
    }
    order_.emplace_front(hash, std::move(value));
    index_[hash] = order_.begin();
    if (order_.size() > most_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<std::string, Value>;
  std::size_t most_;
  std::list<Entry> order_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

struct Refusal {
  std::string error;
  int line = 0;
};
using RefusedRuns = Recent<Refusal>;
using KeptRuns = Recent<std::int64_t>;  // the run's id
