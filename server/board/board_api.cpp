/*
 * Answers the board's JSON requests: a page of runs, and one player's bests, runs and dailies. A
 * handler reads the address into an ask, and a bad value ends in a 400 before the store is used.
 * The ask then goes as a function to the app's store, and the handler waits for the result and
 * builds the body from it. Both player routes end in player_answer and differ only in where the
 * name comes from. Places come from the store counted from 0 and leave here counted from 1.
 */
#include "server/board/board_api.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/app.h"
#include "server/board/board_choice.h"
#include "server/board/board_read.h"
#include "server/clock.h"
#include "server/periods.h"
#include "server/submission.h"

namespace board_api {
namespace {

namespace http = boost::beast::http;
using board_choice::whole_number;
using boost::asio::awaitable;
using http_server::Answer;
using http_server::Call;
using http_server::error_answer;
using http_server::Response;
// In the order written: the rows first, then their pages.
using Json = nlohmann::ordered_json;

// The indent of -1 keeps the body on one line. With the replace handler, bytes that are not valid
// UTF-8 become the replacement character; by default dump would throw on them.
Response json(unsigned status, const Json& body, unsigned version) {
  return http_server::json_answer(status, body.dump(-1, ' ', false, Json::error_handler_t::replace), version);
}

// The next and previous pages' offsets, null where there is none.
void add_pages(Json& body, std::int64_t offset, int limit, bool more) {
  body["offset"] = offset;
  body["limit"] = limit;
  // At offset 100 with limit 100 the next page starts at 200. A default Json is null, so the key
  // is present either way.
  body["next_offset"] = more ? Json(offset + limit) : Json();
  // Held at 0: offset 30 with limit 100 gives 0, not -70, so that previous page overlaps this one.
  body["previous_offset"] = offset > 0 ? Json(std::max<std::int64_t>(0, offset - limit)) : Json();
}

// Returns the reason for a refusal, or nullopt when all is well. Without the parameter `limit`
// keeps the caller's value, so the caller must set its default first.
std::optional<std::string> read_limit(const http_server::Target& target, int& limit) {
  if (const auto text = target.get("limit")) {
    const auto value = whole_number(*text);
    // The range is checked on the 64-bit value, before the cast to int can cut it short.
    if (!value || *value < 1 || *value > store::max_limit) return "limit is 1 to 100";
    limit = static_cast<int>(*value);
  }
  return std::nullopt;
}

// `name` is both the key looked up and the start of the message, so one function serves offset and
// daily_offset. whole_number allows 15 digits at most, so adding a limit later cannot overflow.
std::optional<std::string> read_offset(const http_server::Target& target, const char* name, std::int64_t& offset) {
  if (const auto text = target.get(name)) {
    const auto value = whole_number(*text);
    if (!value) return std::string(name) + " is a whole number";
    offset = *value;
  }
  return std::nullopt;
}

// /api/v1/scores: every run, 100 a page, unless asked otherwise.
std::optional<std::string> read_board(const http_server::Target& target, board_read::BoardAsk& ask) {
  store::Query& query = ask.query;
  query.best_per_player = false;
  query.limit = store::max_limit;
  const auto board = store::board_from_text(target.get("board").value_or("recorded"));
  if (!board) return "board is recorded or witnessed";
  query.board = *board;
  // The limit is read straight into the query, over the default set above.
  if (auto why = read_limit(target, query.limit)) return why;
  const auto since = periods::since(target.get("period").value_or("all"), server_clock::now_ms());
  if (!since) return "period is today, week or all";
  query.since = *since;
  if (const auto day = target.get("daily")) {
    query.daily = whole_number(*day);
    if (!query.daily) return "daily is a day number";
  }
  const std::string runs = target.get("runs").value_or("all");
  if (runs != "all" && runs != "best") return "runs is all or best";
  query.best_per_player = runs == "best";
  if (auto why = read_offset(target, "offset", query.offset)) return why;
  if (const auto name = target.get("name")) {
    // A name asks for that player's place as well. The jump is set only when no offset is given:
    // an explicit offset, even 0, decides the page itself.
    ask.me = *name;
    ask.jump = !target.get("offset");
  }
  return std::nullopt;
}

// `place` is counted from 1 by the caller, since a run does not hold its own place.
Json board_row(const store::Run& run, std::int64_t place) {
  return {{"id", run.id},
          {"name", run.name},
          {"score", run.score},
          {"level", run.level},
          {"game_seconds", run.game_seconds},
          {"submitted", submission::iso_time(run.submitted)},
          {"place", place}};
}

awaitable<Answer> scores(Call& call) {
  board_read::BoardAsk ask;
  if (const auto why = read_board(call.target, ask)) co_return error_answer(400, "bad_request", *why, call.version());
  // The ask is captured by copy, so the function handed to the store has its own and does not
  // refer to this coroutine's locals.
  auto read = [ask](store::Store& store) { return board_read::board(store, ask); };
  const board_read::BoardRead found = co_await call.app.store.run(std::move(read));
  // A player was asked for and the store knows none by that name. A known player without a place
  // is not an error and gets a null place below.
  if (ask.me && !found.me) co_return error_answer(404, "not_found", "no such player", call.version());
  Json listed = Json::array();
  for (std::size_t i = 0; i < found.runs.size(); ++i) {
    // The offset is taken from the query that came back, not from the ask, as the two can differ
    // after a jump. At offset 200 the first row has place 201.
    listed.push_back(board_row(found.runs[i], found.query.offset + static_cast<std::int64_t>(i) + 1));
  }
  Json body{{"runs", listed}, {"total", found.total}};
  // With a total of 250 and limit 100, offset 100 has a next page (200 < 250) and offset 200 has
  // none (300 < 250 fails).
  add_pages(body, found.query.offset, found.query.limit, found.query.offset + found.query.limit < found.total);
  if (found.me) {
    body["player"] = found.me->name;
    body["place"] = found.place ? Json(*found.place + 1) : Json();
  }
  co_return json(200, body, call.version());
}

// Leaves out the name, which player_answer gives once for the whole body. The day and the reason
// are added only when the run has them, so a reader must expect those keys to be absent.
Json run_row(const store::Run& run) {
  Json row{{"id", run.id},
           {"board", store::to_text(run.board)},
           {"score", run.score},
           {"level", run.level},
           {"food_eaten", run.food_eaten},
           {"game_seconds", run.game_seconds},
           {"ended", run.ended},
           {"submitted", submission::iso_time(run.submitted)},
           {"ranked", run.ranked},
           {"watch", "/?watch=" + std::to_string(run.id)}};
  if (run.daily) row["daily"] = *run.daily;
  if (!run.note.empty()) row["reason"] = run.note;
  return row;
}

// Null when there is no such run. The place is left out when it is not known, as for the daily
// best, which is passed none.
Json best_of(const std::optional<store::Run>& run, std::optional<std::int64_t> place) {
  if (!run) return nullptr;
  Json row = run_row(*run);
  if (place) row["place"] = *place + 1;
  return row;
}

awaitable<Answer> player_answer(Call& call, const std::string& name) {
  board_read::PlayerAsk ask{name};
  // The three reads form a chain: after the first failure the others are skipped, and its reason
  // is the one sent.
  std::optional<std::string> why = read_offset(call.target, "offset", ask.offset);
  if (!why) why = read_offset(call.target, "daily_offset", ask.daily_offset);
  if (!why) why = read_limit(call.target, ask.limit);
  if (why) co_return error_answer(400, "bad_request", *why, call.version());
  auto read = [ask](store::Store& store) { return board_read::player(store, ask); };
  const board_read::PlayerRead found = co_await call.app.store.run(std::move(read));
  if (!found.player) co_return error_answer(404, "not_found", "no such player", call.version());
  Json runs = Json::array(), dailies = Json::array();
  for (const store::Run& run : found.runs) runs.push_back(run_row(run));
  for (const store::DailyResult& result : found.dailies) {
    dailies.push_back({{"day", result.day}, {"rank", result.rank}, {"run", run_row(result.run)}});
  }
  Json body{{"name", found.player->name},
            {"bests",
             {{"witnessed", best_of(found.bests.witnessed, found.witnessed_place)},
              {"recorded", best_of(found.bests.recorded, found.recorded_place)},
              {"daily", best_of(found.bests.daily, std::nullopt)}}},
            {"runs", runs},
            {"dailies", dailies}};
  // Whether more follow is told by the read itself, as this answer has no total to work it out
  // from.
  add_pages(body, ask.offset, ask.limit, found.more_runs);
  // The same helper fills a spare object, whose three offsets are then copied under daily_ names.
  // Its limit is not copied, because one limit serves both lists.
  Json daily_pages;
  add_pages(daily_pages, ask.daily_offset, ask.limit, found.more_dailies);
  for (const char* key : {"offset", "next_offset", "previous_offset"})
    body[std::string("daily_") + key] = daily_pages[key];
  co_return json(200, body, call.version());
}

awaitable<Answer> player(Call& call) { co_return co_await player_answer(call, call.captures.at(0)); }

// For a name a path cannot hold ("a/b"): /api/v1/players?name=NAME.
awaitable<Answer> player_by_query(Call& call) {
  const auto name = call.target.get("name");
  if (!name) co_return error_answer(404, "not_found", "no such player: give ?name=NAME", call.version());
  co_return co_await player_answer(call, *name);
}

}  // namespace

void add_routes(http_server::Router& router) {
  using http_server::Form;
  router.add(http::verb::get, "/api/v1/scores", Form::api, scores);
  router.add(http::verb::get, "/api/v1/players", Form::api, player_by_query);
  router.add(http::verb::get, "/api/v1/players/*", Form::api, player);
}

}  // namespace board_api
