// What a board page and a player's page read from the store, each in one
// task on a store thread, for the HTML pages and the API alike. Only the
// store's board queries are used (board, count, place_of, unranked,
// player_by_name, bests_of, runs_of, dailies_of), which the store's
// benchmark measures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.h"

namespace board_read {

struct BoardAsk {
  store::Query query;
  std::optional<std::string> me;  // a player whose rows are marked
  bool jump = false;              // open the page that holds me's best row
  bool later_tries = false;       // a daily's unranked tries too, on its first page
};

struct BoardRead {
  store::Query query;  // as read: the offset moved to me's page when jumping
  std::vector<store::Run> runs;
  std::int64_t total = 0;
  std::vector<store::Run> later;
  std::optional<store::Player> me;    // the player of the name asked, if there is one
  std::optional<std::int64_t> place;  // me's best row on this board, 0-based
};

BoardRead board(store::Store& store, const BoardAsk& ask);

struct PlayerAsk {
  std::string name;
  std::int64_t offset = 0;        // of the runs, newest first
  std::int64_t daily_offset = 0;  // of the daily results, latest first
  int limit = store::page_size;
};

struct PlayerRead {
  std::optional<store::Player> player;  // nullopt: no such player (or a name that will not do)
  store::PlayerBests bests;
  // The places of the player's bests among the players, all time, 0-based.
  std::optional<std::int64_t> witnessed_place, recorded_place;
  std::vector<store::Run> runs;
  bool more_runs = false;
  std::vector<store::DailyResult> dailies;
  bool more_dailies = false;
};

PlayerRead player(store::Store& store, const PlayerAsk& ask);

// The board of each player's best run, all time.
store::Query all_time_bests(store::Board board);

}  // namespace board_read
