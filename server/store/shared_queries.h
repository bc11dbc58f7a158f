// The store's reads, written once for both engines: each is a query of
// board_queries on a reader the engine lends, as of one moment (`read`).
#pragma once

#include "server/store/board_queries.h"
#include "server/store/store.h"

namespace store {

// Answers the board's reads by wrapping each query in a lambda over a Reader and passing it to the
// engine that derives from this class. The private read casts to Engine and calls the engine's own
// read, which supplies the Reader and returns the lambda's result. An engine must therefore derive
// from SharedQueries of itself and let this class reach its read.
template <class Engine>
class SharedQueries : public Store {
 public:
  std::optional<Run> run(std::int64_t id) override {
    return read([&](Reader& reader) { return board_queries::run(reader, id); });
  }
  std::optional<Player> player_by_name(const std::string& name) override {
    return read([&](Reader& reader) { return board_queries::player_by_name(reader, name); });
  }
  std::vector<Run> board(const Query& query) override {
    return read([&](Reader& reader) { return board_queries::page(reader, query, true); });
  }
  std::int64_t count(const Query& query) override {
    return read([&](Reader& reader) { return board_queries::count(reader, query); });
  }
  std::optional<std::int64_t> place_of(const Query& query, std::int64_t player_id) override {
    return read([&](Reader& reader) { return board_queries::place_of(reader, query, player_id); });
  }
  std::vector<Run> unranked(const Query& query) override {
    // The same page query as board, which passes true here.
    return read([&](Reader& reader) { return board_queries::page(reader, query, false); });
  }
  PlayerBests bests_of(std::int64_t player_id) override {
    return read([&](Reader& reader) { return board_queries::bests_of(reader, player_id); });
  }
  std::vector<Run> runs_of(std::int64_t player_id, std::int64_t offset, int limit) override {
    return read([&](Reader& reader) { return board_queries::runs_of(reader, player_id, offset, limit); });
  }
  std::vector<DailyResult> dailies_of(std::int64_t player_id, Board board, std::int64_t offset, int limit) override {
    return read([&](Reader& reader) { return board_queries::dailies_of(reader, player_id, board, offset, limit); });
  }
  std::int64_t rank(const Run& run) override {
    return read([&](Reader& reader) { return board_queries::rank(reader, run); });
  }

 private:
  template <class Work>
  auto read(Work&& work) {
    // The cast picks the engine's read over this one of the same name. It is settled at compile
    // time, since a template method cannot be virtual.
    return static_cast<Engine&>(*this).read(std::forward<Work>(work));
  }
};

}  // namespace store
