#include "server/witness/witnesses.h"

#include <algorithm>

#include "server/clock.h"
#include "server/tokens.h"

namespace witness {
namespace {

void close(const std::weak_ptr<boost::beast::tcp_stream>& weak) {
  if (auto connection = weak.lock()) {
    boost::beast::error_code ignored;
    connection->socket().close(ignored);
  }
}

}  // namespace

std::uint64_t Witnesses::opened(const Closer& connection) {
  connections_[++next_holder_] = connection;
  return next_holder_;
}

void Witnesses::closed(std::uint64_t holder) { connections_.erase(holder); }

void Witnesses::stop() {
  for (const auto& [holder, connection] : connections_) close(connection);
  connections_.clear();
}

std::shared_ptr<Game> Witnesses::take_up(const store::Player& player, const std::string& game_id,
                                         std::optional<std::int64_t> daily, std::uint64_t holder, std::string& why) {
  const std::int64_t now = server_clock::steady_ms();
  forget_abandoned(now);
  if (!game_id.empty()) {
    const auto found = games_.find(game_id);
    if (found == games_.end() || found->second->player.id != player.id || found->second->proving) {
      why = "no such witnessed game: it ended, or was forgotten";
      return nullptr;
    }
    Game& game = *found->second;
    if (game.dropped_at_ms >= 0) {
      // Back after a break: what it sends again may lag by the time it was away.
      game.away_ms = now - game.dropped_at_ms;
      game.longest_break_ms = std::max(game.longest_break_ms, game.away_ms);
      game.resumed_ms = now;
    } else {
      // The earlier connection still holds it: no break, and no allowance.
      close(game.connection);
      game.away_ms = 0;
    }
    game.dropped_at_ms = -1;
    game.holder = holder;
    game.connection = connections_[holder];
    return found->second;
  }
  if (const auto playing = game_of_player_.find(player.id); playing != game_of_player_.end()) {
    const auto found = games_.find(playing->second);
    if (found != games_.end() && (found->second->dropped_at_ms < 0 || found->second->proving)) {
      why = "you have a witnessed game in play already";
      return nullptr;
    }
    if (found != games_.end()) forget(found);  // left behind: a new game takes its place
  }
  if (games_.size() >= most_games) {
    why = "the server holds as many witnessed games as it can; try again soon";
    return nullptr;
  }
  auto game = std::make_shared<Game>();
  game->id = tokens::fresh_token().substr(0, 24);
  game->player = player;
  game->daily = daily;
  game->began_ms = now;
  game->holder = holder;
  game->connection = connections_[holder];
  games_[game->id] = game;
  game_of_player_[player.id] = game->id;
  return game;
}

void Witnesses::dropped(const std::shared_ptr<Game>& game, std::uint64_t holder) {
  if (games_.count(game->id) == 0 || game->proving || game->holder != holder) return;
  game->dropped_at_ms = server_clock::steady_ms();
}

void Witnesses::finished(const std::shared_ptr<Game>& game) {
  if (const auto found = games_.find(game->id); found != games_.end()) forget(found);
}

void Witnesses::forget(std::map<std::string, std::shared_ptr<Game>>::iterator found) {
  bytes_ -= std::min(bytes_, found->second->text.size());
  const auto playing = game_of_player_.find(found->second->player.id);
  if (playing != game_of_player_.end() && playing->second == found->first) game_of_player_.erase(playing);
  games_.erase(found);
}

void Witnesses::forget_abandoned(std::int64_t now) {
  for (auto game = games_.begin(); game != games_.end();) {
    const bool gone = game->second->dropped_at_ms >= 0 && now - game->second->dropped_at_ms > kept_for_ms;
    if (gone) {
      forget(game++);
    } else {
      ++game;
    }
  }
  // Over their bytes: the games left longest ago go first.
  while (bytes_ > most_bytes * 3 / 4) {
    auto oldest = games_.end();
    for (auto game = games_.begin(); game != games_.end(); ++game) {
      if (game->second->dropped_at_ms < 0) continue;
      if (oldest == games_.end() || game->second->dropped_at_ms < oldest->second->dropped_at_ms) oldest = game;
    }
    if (oldest == games_.end()) break;
    forget(oldest);
  }
}

}  // namespace witness
