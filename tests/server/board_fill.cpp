/*
 * Puts players and finished runs into a store under made-up but distinct hashes, so that a test
 * can choose scores and times freely; run() finds or adds its player first.
 */
#include "tests/server/board_fill.h"

#include <chrono>
#include <stdexcept>

namespace test_support {

BoardFill::BoardFill(const std::string& db) : store_(store::open(db)) {}

BoardFill::~BoardFill() = default;

std::int64_t BoardFill::player(const std::string& name) {
  // The lookup may return a name that differs, say in case; only an exact match is reused, and
  // otherwise a refused add throws.
  if (auto found = store_->player_by_name(name); found && found->name == name) return found->id;
  auto id = store_->add_player(name, "token of " + name);
  if (!id) throw std::runtime_error("the name " + name + " is taken");
  return *id;
}

std::int64_t BoardFill::run(const std::string& name, store::Board board, std::int64_t score, std::int64_t at_ms,
                            std::optional<std::int64_t> daily) {
  // The counter keeps hashes distinct within one BoardFill, even for runs at the same time.
  const std::string hash = "fill" + std::to_string(++made_) + "-" + std::to_string(at_ms);
  store::NewRun run{player(name), board,
                    hash,         "recording " + hash,
                    score,        1 + score / 1000,
                    score / 10,   60.0 + made_,
                    "caught",     daily,
                    "",           hash,
                    "[]"};
  return store_->add_run(run, at_ms).id;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t today() { return now_ms() / day_ms; }

}  // namespace test_support
