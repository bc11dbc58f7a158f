// A board filled straight through the store before a test's server opens
// it: players, and runs of the scores, boards and times a case needs (a
// real submit could only be of now, and costs a replay).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/store/store.h"

namespace test_support {

class BoardFill {
 public:
  explicit BoardFill(const std::string& db);
  ~BoardFill();
  // The player of that name, made the first time.
  std::int64_t player(const std::string& name);
  // A new run; its id.
  std::int64_t run(const std::string& name, store::Board board, std::int64_t score, std::int64_t at_ms,
                   std::optional<std::int64_t> daily = std::nullopt);
  store::Store& store() { return *store_; }

 private:
  std::unique_ptr<store::Store> store_;
  int made_ = 0;
};

constexpr std::int64_t day_ms = 86'400'000;
std::int64_t now_ms();
std::int64_t today();  // days since 1970, UTC

}  // namespace test_support
