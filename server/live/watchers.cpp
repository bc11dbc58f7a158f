/*
 * Passes a game's lines, its end and its number of watchers to those concerned. Without a feed,
 * lines and ended go straight to fan_out and end; with one they are only published, and this
 * server's own watchers are served when the entry comes back through arrived. Delivery fills
 * queues, sets flags and cancels a watcher's timer; the watcher's own coroutine does the sending.
 * Nothing here takes a lock, so the calls belong on the one I/O thread.
 */
#include "server/live/watchers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/clock.h"
#include "server/tokens.h"
#include "server/witness/kept_game.h"

namespace live {
namespace {

constexpr std::int64_t recent_ms = 5000;

std::string dump(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Copies the lines out of the view, as the entry waits in the feed's queue after the call has
// returned.
Entry entry_of(const witness::Game& game, std::int64_t from, std::string_view lines) {
  Entry entry;
  entry.game = game.id;
  entry.player = game.player.name;
  entry.from = from;
  entry.lines = std::string(lines);
  entry.level = game.level;
  entry.score = game.score;
  entry.daily = game.daily;
  entry.began_ms = game.began_ms;
  return entry;
}

}  // namespace

// The timer never runs out by itself: cancelling it is how a watcher is woken.
Watcher::Watcher(boost::asio::io_context& io) : wake(io, boost::asio::steady_timer::time_point::max()) {}

Watchers::Watchers(boost::asio::io_context& io, witness::Witnesses& witnesses) : io_(io), witnesses_(witnesses) {
  witnesses_.watched_by(this);
}

std::shared_ptr<Watcher> Watchers::join(const std::string& game_id, std::int64_t lines) {
  if (total_ >= most_watchers) return nullptr;
  auto watcher = std::make_shared<Watcher>(io_);
  watcher->next_line = lines + 1;
  of_game_[game_id].push_back(watcher);
  ++total_;
  // Comes after the push, so that the count includes the newcomer.
  tell(game_id);
  return watcher;
}

void Watchers::leave(const std::string& game_id, const std::shared_ptr<Watcher>& watcher) {
  const auto found = of_game_.find(game_id);
  if (found == of_game_.end()) return;
  auto& watchers = found->second;
  const auto at = std::find(watchers.begin(), watchers.end(), watcher);
  // A watcher that is not found leaves total_ alone, so leaving twice counts once.
  if (at == watchers.end()) return;
  watchers.erase(at);
  --total_;
  if (watchers.empty()) of_game_.erase(found);
  tell(game_id);
}

void Watchers::use_feed(RedisFeed* feed) {
  feed_ = feed;
  server_ = tokens::fresh_token().substr(0, 12);
}

// Asio runs a cancelled wait's handler later, not inside cancel, so no leave changes of_game_
// during these loops.
void Watchers::stop() {
  for (const auto& [id, watchers] : of_game_) {
    for (const auto& watcher : watchers) {
      watcher->ended = true;
      watcher->wake.cancel();
    }
  }
}

int Watchers::here(const std::string& game_id) const {
  const auto found = of_game_.find(game_id);
  return found == of_game_.end() ? 0 : static_cast<int>(found->second.size());
}

// With a feed this adds up what each server last published: 2 and 1 give 3. This server's own
// number comes the same way, so a new watcher shows only once its entry is back.
int Watchers::count(const std::string& game_id) const {
  if (!feed_) return here(game_id);
  const auto found = counts_.find(game_id);
  std::int64_t all = 0;
  if (found != counts_.end()) {
    for (const auto& [server, watchers] : found->second) all += watchers;
  }
  return static_cast<int>(all);
}

void Watchers::lines(const witness::Game& game, std::int64_t from, std::string_view lines) {
  if (!feed_) return fan_out(game.id, from, lines);
  feed_->publish(entry_of(game, from, lines));
}

void Watchers::ended(const witness::Game& game) {
  if (!feed_) return end(game.id);
  feed_->publish(entry_of(game, 0, ""));
}

void Watchers::arrived(Entry entry) {
  if (entry.from < 0) {  // a server's count of watchers
    // A whole count, not a change, so the server's next entry makes up for a dropped one.
    counts_[entry.game][entry.server] = entry.watchers;
    return tell_player(entry.game);
  }
  if (entry.from == 0) {
    playing_.erase(entry.game);
    counts_.erase(entry.game);
    return end(entry.game);
  }
  Playing& game = playing_[entry.game];
  const std::int64_t now = server_clock::now_ms();
  game.player = entry.player;
  game.level = entry.level;
  game.score = entry.score;
  game.daily = entry.daily;
  game.began_ms = entry.began_ms;
  game.seen_ms = now;
  game.lines = std::max(game.lines, entry.from + witness::count_lines(entry.lines) - 1);
  // Entries older than recent_ms are dropped next, but the newest stays whatever its age.
  game.recent.push_back(store::LiveLines{entry.from, entry.lines, now, false});
  while (game.recent.size() > 1 && now - game.recent.front().arrived_ms > recent_ms) game.recent.pop_front();
  fan_out(entry.game, entry.from, entry.lines);
}

void Watchers::feed_up(bool up) {
  to_all(up ? dump({{"resumed", true}})
            : dump({{"paused", "the live lines are unavailable for a while: they come again, none lost"}}));
}

// Forgets games not heard of for playing_for_ms, as their end may never arrive. The call therefore
// changes playing_, and a pointer from an earlier call may no longer hold.
const std::map<std::string, Playing>& Watchers::playing() {
  const std::int64_t now = server_clock::now_ms();
  std::erase_if(playing_, [&](const auto& game) { return now - game.second.seen_ms > playing_for_ms; });
  return playing_;
}

const Playing* Watchers::playing(const std::string& id) {
  const auto& games = playing();
  const auto found = games.find(id);
  return found == games.end() ? nullptr : &found->second;
}

// One message for every watcher: made once, shared by their queues.
void Watchers::fan_out(const std::string& game_id, std::int64_t from, std::string_view lines) {
  const auto found = of_game_.find(game_id);
  if (found == of_game_.end()) return;
  const Message message{std::make_shared<const std::string>(dump({{"from", from}, {"lines", lines}})), from,
                        witness::count_lines(lines)};
  for (const auto& watcher : found->second) {
    if (watcher->behind || watcher->ended) continue;
    // Once behind is set nothing more is queued, so the queue has no hole in it and follow can
    // send it all before refusing.
    if (watcher->queue.size() >= most_queued || watcher->queued_bytes + message.text->size() > most_queued_bytes) {
      watcher->behind = true;
    } else {
      watcher->queue.push_back(message);
      watcher->queued_bytes += message.text->size();
    }
    watcher->wake.cancel();
  }
}

void Watchers::end(const std::string& game_id) {
  const auto found = of_game_.find(game_id);
  if (found == of_game_.end()) return;
  for (const auto& watcher : found->second) {
    watcher->ended = true;
    watcher->wake.cancel();
  }
}

void Watchers::to_all(const std::string& text) {
  // From 0 tells follow that this is a notice, with no lines to count.
  const Message message{std::make_shared<const std::string>(text), 0, 0};
  for (const auto& [id, watchers] : of_game_) {
    for (const auto& watcher : watchers) {
      if (watcher->behind || watcher->ended) continue;
      watcher->queue.push_back(message);
      watcher->queued_bytes += text.size();
      watcher->wake.cancel();
    }
  }
}

// Zero is not told here, while tell does pass it on, so that the player hears of the last watcher
// leaving.
void Watchers::held(const witness::Game& game) {
  if (count(game.id) > 0) tell_player(game.id);
}

// With a feed, this server's count goes to every server, and the player's
// hears the sum.
void Watchers::tell(const std::string& game_id) {
  if (!feed_) return tell_player(game_id);
  Entry entry;
  entry.game = game_id;
  entry.from = -1;
  entry.server = server_;
  entry.watchers = here(game_id);
  feed_->publish(std::move(entry));
}

void Watchers::tell_player(const std::string& game_id) {
  const std::shared_ptr<witness::Game> game = witnesses_.find(game_id);
  // With a feed each count reaches every server, and those that do not hold the game stop here.
  if (!game) return;
  if (const auto teller = game->tell_watchers.lock()) (*teller)(count(game_id));
}

}  // namespace live
