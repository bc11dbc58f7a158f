/*
 * Turns one page's request into a series of store queries and gathers the answers in one struct. A
 * board read settles the player and the offset first, as the rows and the later tries both depend
 * on the offset. A player read stops at an unknown name, since the queries after it need the
 * player's id.
 */
#include "server/board/board_read.h"

namespace board_read {

BoardRead board(store::Store& store, const BoardAsk& ask) {
  BoardRead read;
  read.query = ask.query;
  if (ask.me) {
    read.me = store.player_by_name(*ask.me);
    if (read.me) read.place = store.place_of(read.query, read.me->id);
    // Integer division rounds the place down to the start of its page: place 47 with a limit of 20
    // gives 47 / 20 * 20 = 40. The limit must not be 0.
    if (ask.jump && read.place) read.query.offset = *read.place / read.query.limit * read.query.limit;
  }
  read.runs = store.board(read.query);
  read.total = store.count(read.query);
  if (ask.later_tries && read.query.offset == 0) {
    store::Query later = read.query;
    later.limit = store::page_size;
    read.later = store.unranked(later);
  }
  return read;
}

store::Query all_time_bests(store::Board board) {
  store::Query query;
  query.board = board;
  query.best_per_player = true;
  return query;
}

PlayerRead player(store::Store& store, const PlayerAsk& ask) {
  PlayerRead read;
  read.player = store.player_by_name(ask.name);
  if (!read.player) return read;
  const std::int64_t id = read.player->id;
  read.bests = store.bests_of(id);
  if (read.bests.witnessed) read.witnessed_place = store.place_of(all_time_bests(store::Board::witnessed), id);
  if (read.bests.recorded) read.recorded_place = store.place_of(all_time_bests(store::Board::recorded), id);
  // One row past the page says whether another page follows; at the
  // store's largest page, one more read of a single row does.
  const bool room = ask.limit < store::max_limit;
  // With a limit of 20 this asks for 21 rows: if 21 come, older runs remain, and the extra row is
  // dropped below before the caller sees it.
  read.runs = store.runs_of(id, ask.offset, room ? ask.limit + 1 : ask.limit);
  read.more_runs =
      room ? static_cast<int>(read.runs.size()) > ask.limit : !store.runs_of(id, ask.offset + ask.limit, 1).empty();
  if (static_cast<int>(read.runs.size()) > ask.limit) read.runs.pop_back();
  read.dailies = store.dailies_of(id, store::Board::witnessed, ask.daily_offset, room ? ask.limit + 1 : ask.limit);
  read.more_dailies = room ? static_cast<int>(read.dailies.size()) > ask.limit
                           : !store.dailies_of(id, store::Board::witnessed, ask.daily_offset + ask.limit, 1).empty();
  if (static_cast<int>(read.dailies.size()) > ask.limit) read.dailies.pop_back();
  return read;
}

}  // namespace board_read
