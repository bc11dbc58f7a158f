/*
 * Builds the list of live games: in_play gathers them into Listed rows, from the feed's picture of
 * all servers when there is one and from this server's own games otherwise, and the route sorts
 * the rows, cuts them and answers in JSON. The handler never suspends between gathering and
 * answering. It holds both arguments by reference, so they must last as long as the router can
 * call it.
 */
#include "server/live/live_routes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/clock.h"

namespace live {
namespace {

constexpr std::size_t most_listed = 100;

// An absent figure is written as null, so each row has the same keys.
nlohmann::json figure(const std::optional<std::int64_t>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Connected and not being proven.
bool shown(const witness::Game& game) { return game.dropped_at_ms < 0 && !game.proving; }

}  // namespace

// in_play fills this by position, and level, score and daily share a type: swap two of them here
// and it still compiles, with the figures mixed up.
struct Listed {
  std::string id, player;
  std::optional<std::int64_t> level, score, daily;
  std::int64_t began_ms = 0, lines = 0;
};

std::vector<Listed> in_play(witness::Witnesses& witnesses, Watchers& watchers) {
  std::vector<Listed> games;
  if (watchers.fed()) {
    for (const auto& [id, game] : watchers.playing()) {
      games.push_back({id, game.player, game.level, game.score, game.daily, game.began_ms, game.lines});
    }
    return games;
  }
  for (const auto& [id, game] : witnesses.games()) {
    if (!shown(*game)) continue;
    games.push_back({id, game->player.name, game->level, game->score, game->daily, game->began_ms, game->lines});
  }
  return games;
}

void add_routes(http_server::Router& router, witness::Witnesses& witnesses, Watchers& watchers) {
  router.add(boost::beast::http::verb::get, "/api/v1/live", http_server::Form::api,
             [&witnesses, &watchers](http_server::Call& call) -> boost::asio::awaitable<http_server::Answer> {
               std::vector<Listed> games = in_play(witnesses, watchers);
               // The best first: the highest score, then the longest played.
               std::sort(games.begin(), games.end(), [](const Listed& a, const Listed& b) {
                 // No score counts as -1 and so comes after a score of 0: 500, 0, none.
                 if (a.score.value_or(-1) != b.score.value_or(-1)) return a.score.value_or(-1) > b.score.value_or(-1);
                 return a.began_ms < b.began_ms;
               });
               const std::int64_t now = server_clock::now_ms();
               nlohmann::json list = nlohmann::json::array();
               // Cut only after sorting, so of 130 games the best 100 are listed, while in_play
               // below still says 130.
               for (std::size_t i = 0; i < games.size() && i < most_listed; ++i) {
                 const Listed& game = games[i];
                 list.push_back({{"id", game.id},
                                 {"player", game.player},
                                 {"level", figure(game.level)},
                                 {"score", figure(game.score)},
                                 {"began", game.began_ms},
                                 {"seconds", (now - game.began_ms) / 1000},
                                 {"lines", game.lines},
                                 {"watchers", watchers.count(game.id)},
                                 {"daily", figure(game.daily)}});
               }
               nlohmann::json body{{"games", list}, {"in_play", games.size()}};
               co_return http_server::json_answer(
                   200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), call.version());
             });
}

}  // namespace live
