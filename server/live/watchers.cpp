#include "server/live/watchers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace live {

Watcher::Watcher(boost::asio::io_context& io) : wake(io, boost::asio::steady_timer::time_point::max()) {}

Watchers::Watchers(boost::asio::io_context& io, witness::Witnesses& witnesses) : io_(io), witnesses_(witnesses) {
  witnesses_.watched_by(this);
}

std::shared_ptr<Watcher> Watchers::join(const witness::Game& game) {
  if (total_ >= most_watchers) return nullptr;
  auto watcher = std::make_shared<Watcher>(io_);
  watcher->next_line = game.lines + 1;
  of_game_[game.id].push_back(watcher);
  ++total_;
  tell(game.id);
  return watcher;
}

void Watchers::leave(const std::string& game_id, const std::shared_ptr<Watcher>& watcher) {
  const auto found = of_game_.find(game_id);
  if (found == of_game_.end()) return;
  auto& watchers = found->second;
  const auto at = std::find(watchers.begin(), watchers.end(), watcher);
  if (at == watchers.end()) return;
  watchers.erase(at);
  --total_;
  if (watchers.empty()) of_game_.erase(found);
  tell(game_id);
}

int Watchers::count(const std::string& game_id) const {
  const auto found = of_game_.find(game_id);
  return found == of_game_.end() ? 0 : static_cast<int>(found->second.size());
}

// One message for every watcher: made once, shared by their queues.
void Watchers::lines(const witness::Game& game, std::int64_t from, std::string_view lines) {
  const auto found = of_game_.find(game.id);
  if (found == of_game_.end()) return;
  auto message = std::make_shared<const std::string>(
      nlohmann::json{{"from", from}, {"lines", lines}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  for (const auto& watcher : found->second) {
    if (watcher->behind || watcher->ended) continue;
    if (watcher->queue.size() >= most_queued || watcher->queued_bytes + message->size() > most_queued_bytes) {
      watcher->behind = true;
    } else {
      watcher->queue.push_back(message);
      watcher->queued_bytes += message->size();
    }
    watcher->wake.cancel();
  }
}

void Watchers::ended(const witness::Game& game) {
  const auto found = of_game_.find(game.id);
  if (found == of_game_.end()) return;
  for (const auto& watcher : found->second) {
    watcher->ended = true;
    watcher->wake.cancel();
  }
}

void Watchers::held(const witness::Game& game) {
  if (count(game.id) > 0) tell(game.id);
}

void Watchers::tell(const std::string& game_id) {
  const std::shared_ptr<witness::Game> game = witnesses_.find(game_id);
  if (!game) return;
  if (const auto teller = game->tell_watchers.lock()) (*teller)(count(game_id));
}

}  // namespace live
