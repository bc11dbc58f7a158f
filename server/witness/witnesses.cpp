#include "server/witness/witnesses.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "server/app.h"
#include "server/clock.h"
#include "server/tokens.h"
#include "server/witness/kept_game.h"

namespace witness {
namespace {

using boost::asio::awaitable;

constexpr std::int64_t forget_every_ms = 60'000;
constexpr std::int64_t recent_ms = 3000;  // longer than a keep takes
constexpr int keeps_waited = 15;          // a keep a second: 15 s at most

// Whether the lines hold a clock reading ("+N" or "-N").
bool holds_reading(std::string_view lines) {
  for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
    if (lines[at] == '+' || lines[at] == '-') return true;
    if (lines.find('\n', at) == std::string_view::npos) break;
  }
  return false;
}

void close(const std::weak_ptr<boost::beast::tcp_stream>& weak) {
  if (auto connection = weak.lock()) {
    boost::beast::error_code ignored;
    connection->socket().close(ignored);
  }
}

TakenUp refused(std::string why) { return TakenUp{nullptr, std::move(why), std::nullopt}; }

TakenUp store_failed(const failure::StoreFailure& fault, std::string_view route) {
  failure::log(failure::Kind::store_unavailable, route, fault.what());
  return TakenUp{nullptr, "", failure::Kind::store_unavailable};
}

const char* const no_such = "no such witnessed game: it ended, or was forgotten";

}  // namespace

Witnesses::Witnesses(App& app)
    : app_(app),
      tick_(std::make_unique<boost::asio::steady_timer>(app.io)),
      kept_signal_(std::make_unique<boost::asio::steady_timer>(app.io, boost::asio::steady_timer::time_point::max())) {}

Witnesses::~Witnesses() = default;

void Witnesses::start() { boost::asio::co_spawn(app_.io, keep_lines(), boost::asio::detached); }

std::uint64_t Witnesses::opened(const Closer& connection) {
  connections_[++next_holder_] = connection;
  return next_holder_;
}

void Witnesses::closed(std::uint64_t holder) { connections_.erase(holder); }

void Witnesses::stop() {
  stopped_ = true;
  tick_->cancel();
  kept_signal_->cancel();
  boost::asio::co_spawn(app_.io, stopping(), boost::asio::detached);
}

// Every line read so far is kept before the connections close; a player's
// client takes its game up again on this server's successor, or another.
awaitable<void> Witnesses::stopping() {
  co_await keep_now();
  for (const auto& [holder, connection] : connections_) close(connection);
  connections_.clear();
  // And what the sockets read before they closed.
  co_await boost::asio::post(app_.io, boost::asio::use_awaitable);
  co_await keep_now();
}

awaitable<void> Witnesses::keep_lines() {
  while (!stopped_) {
    tick_->expires_after(keep_every);
    boost::beast::error_code cancelled;
    co_await tick_->async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, cancelled));
    if (stopped_) break;
    co_await keep_now();
    const std::int64_t now = server_clock::now_ms();
    if (now - last_forget_ms_ < forget_every_ms) continue;
    last_forget_ms_ = now;
    forget_abandoned(now);
    auto forget_kept = [before = now - kept_for_ms](store::Store& store) { store.forget_lives_before(before); };
    try {
      co_await app_.store.run(std::move(forget_kept));
    } catch (const failure::StoreFailure& fault) {
      failure::log(failure::Kind::store_unavailable, "witness forget", fault.what());
    }
  }
}

// Every game's lines not kept yet, in one commit.
awaitable<void> Witnesses::keep_now() {
  using Batch = std::vector<std::pair<std::string, store::LiveLines>>;
  auto batch = std::make_shared<Batch>();
  std::vector<std::pair<std::shared_ptr<Game>, int>> carried;
  for (const auto& [id, game] : games_) {
    if (game->pending.empty()) continue;
    carried.emplace_back(game, static_cast<int>(game->pending.size()));
    game->in_flight += static_cast<int>(game->pending.size());
    for (store::LiveLines& chunk : game->pending) batch->emplace_back(id, std::move(chunk));
    game->pending.clear();
  }
  for (const auto& [game, count] : carried) game->open_chunk = false;
  if (batch->empty()) co_return;
  bool kept = true;
  auto add = [batch](store::Store& store) { store.add_live_lines(*batch); };
  try {
    co_await app_.store.run(std::move(add));
  } catch (const failure::StoreFailure& fault) {
    failure::log(failure::Kind::store_unavailable, "witness lines", fault.what());
    kept = false;
  }
  // Not kept: back before whatever came since, for the next keep.
  std::size_t at = 0;
  for (const auto& [game, count] : carried) {
    game->in_flight -= count;
    const auto still = games_.find(game->id);
    const bool held = still != games_.end() && still->second == game;
    for (int i = 0; i < count; ++i, ++at) {
      store::LiveLines& chunk = (*batch)[at].second;
      if (kept || !held) {
        pending_bytes_ -= std::min(pending_bytes_, chunk.lines.size());
      } else {
        game->pending.insert(game->pending.begin() + i, std::move(chunk));
      }
    }
  }
  last_keep_failed_ = !kept;
  kept_signal_->cancel();
}

// Waits for the keeps of every second rather than making one of its own:
// a burst of verdicts costs no more commits.
awaitable<bool> Witnesses::kept(std::shared_ptr<Game> game) {
  for (int keep = 0; keep < keeps_waited; ++keep) {
    if (game->pending.empty() && game->in_flight == 0) co_return true;
    if (stopped_) {  // no keep comes by itself now
      co_await keep_now();
      if (!game->pending.empty() && game->in_flight == 0) co_return false;
      continue;
    }
    boost::beast::error_code woken;
    co_await kept_signal_->async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, woken));
    if (last_keep_failed_ && game->in_flight == 0 && !game->pending.empty()) co_return false;
  }
  co_return false;
}

// A message's lines join the chunk still pending, so a game costs the store
// a row a second; but the chunk of its first clock reading, and a
// catch-up's, stand alone: the pace rules start from the first, and allow
// the other its break.
void Witnesses::add(Game& game, std::string_view lines, bool catching_up) {
  const std::int64_t now = server_clock::now_ms();
  const bool first_reading = !game.had_reading && holds_reading(lines);
  if (game.open_chunk && !catching_up && !first_reading && !game.pending.empty()) {
    game.pending.back().lines += lines;
    game.pending.back().arrived_ms = now;
  } else {
    game.pending.push_back(store::LiveLines{game.lines + 1, std::string(lines), now, catching_up});
  }
  game.recent.push_back(store::LiveLines{game.lines + 1, std::string(lines), now, catching_up});
  while (game.recent.size() > 1 && now - game.recent.front().arrived_ms > recent_ms) game.recent.pop_front();
  if (audience_) audience_->lines(game, game.lines + 1, lines);
  game.had_reading = game.had_reading || first_reading;
  game.open_chunk = game.had_reading && !first_reading && !catching_up;
  game.lines += count_lines(lines);
  game.bytes += lines.size();
  game.ended = ends_game(lines);
  pending_bytes_ += lines.size();
}

awaitable<TakenUp> Witnesses::take_up(store::Player player, std::string game_id, std::optional<std::int64_t> daily,
                                      std::optional<std::int64_t> seed, std::uint64_t holder) {
  forget_abandoned(server_clock::now_ms());
  if (game_id.empty()) co_return co_await begin(std::move(player), daily, seed, holder);
  if (const auto found = games_.find(game_id); found != games_.end()) {
    co_return co_await held(found->second, player, holder);
  }
  co_return co_await from_store(std::move(player), std::move(game_id), holder);
}

awaitable<TakenUp> Witnesses::held(std::shared_ptr<Game> game, const store::Player& player, std::uint64_t holder) {
  if (game->player.id != player.id || game->proving) co_return refused(no_such);
  const std::int64_t now = server_clock::now_ms();
  if (game->dropped_at_ms >= 0) {
    // Back after a break: what it sends again may lag by the time it was away.
    game->away_ms = now - game->dropped_at_ms;
    game->longest_break_ms = std::max(game->longest_break_ms, game->away_ms);
    game->resumed_ms = now;
  } else {
    // The earlier connection still holds it: no break, and no allowance.
    close(game->connection);
    game->away_ms = 0;
  }
  game->dropped_at_ms = -1;
  game->holder = holder;
  game->connection = connections_[holder];
  if (game->noted_dropped && !game->noting) co_await note_back(game);
  co_return TakenUp{game, "", std::nullopt};
}

// The store says the game is connected again, with its longest break.
awaitable<void> Witnesses::note_back(std::shared_ptr<Game> game) {
  game->noting = true;
  auto note = [id = game->id, longest = game->longest_break_ms](store::Store& store) {
    store.note_live(id, longest, -1);
  };
  try {
    co_await app_.store.run(std::move(note));
    game->noted_dropped = false;
  } catch (const failure::StoreFailure& fault) {
    failure::log(failure::Kind::store_unavailable, "witness note", fault.what());
  }
  game->noting = false;
}

awaitable<TakenUp> Witnesses::from_store(store::Player player, std::string id, std::uint64_t holder) {
  std::optional<store::LiveGame> stored;
  auto read = [id](store::Store& store) { return store.live(id); };
  try {
    stored = co_await app_.store.run(std::move(read));
  } catch (const failure::StoreFailure& fault) {
    co_return store_failed(fault, "witness take-up");
  }
  if (!stored || stored->player_id != player.id) co_return refused(no_such);
  // Read back meanwhile by another take-up here: that one is the game now.
  if (const auto found = games_.find(id); found != games_.end()) co_return co_await held(found->second, player, holder);
  if (games_.size() >= most_games)
    co_return refused("the server holds as many witnessed games as it can; try again soon");
  const KeptGame kept = read_back(*stored);
  const std::int64_t now = server_clock::now_ms();
  auto game = std::make_shared<Game>();
  game->id = id;
  game->player = player;
  game->seed = stored->seed;
  game->daily = stored->daily;
  game->lines = kept.lines;
  game->bytes = kept.text.size();
  game->ended = kept.ended;
  game->began_ms = stored->began_ms;
  // Away since its connection went, or, when its server stopped without a
  // word, since its last lines arrived.
  const std::int64_t left =
      stored->dropped_at_ms >= 0 ? stored->dropped_at_ms : std::max(kept.last_ms, stored->began_ms);
  game->away_ms = std::max<std::int64_t>(0, now - left);
  game->longest_break_ms = std::max(stored->longest_break_ms, game->away_ms);
  game->resumed_ms = now;
  game->holder = holder;
  game->connection = connections_[holder];
  game->noted_dropped = true;
  games_[id] = game;
  game_of_player_[player.id] = id;
  co_await note_back(game);
  co_return TakenUp{game, "", std::nullopt};
}

awaitable<TakenUp> Witnesses::begin(store::Player player, std::optional<std::int64_t> daily,
                                    std::optional<std::int64_t> seed, std::uint64_t holder) {
  if (const auto playing = game_of_player_.find(player.id); playing != game_of_player_.end()) {
    const auto found = games_.find(playing->second);
    if (found != games_.end() && (found->second->dropped_at_ms < 0 || found->second->proving)) {
      co_return refused("you have a witnessed game in play already");
    }
    if (found != games_.end()) forget(found);  // left behind: a new game takes its place
  }
  if (games_.size() >= most_games)
    co_return refused("the server holds as many witnessed games as it can; try again soon");
  auto game = std::make_shared<Game>();
  game->id = tokens::fresh_token().substr(0, 24);
  game->player = player;
  game->daily = daily;
  game->seed = seed;
  game->began_ms = server_clock::now_ms();
  game->holder = holder;
  game->connection = connections_[holder];
  games_[game->id] = game;
  game_of_player_[player.id] = game->id;
  auto keep = [kept = store::LiveGame{game->id, player.id, seed, daily, game->began_ms, 0, -1, {}}](
                  store::Store& store) { store.begin_live(kept); };
  try {
    co_await app_.store.run(std::move(keep));
  } catch (const failure::StoreFailure& fault) {
    if (const auto found = games_.find(game->id); found != games_.end()) forget(found);
    co_return store_failed(fault, "witness hello");
  }
  co_return TakenUp{game, "", std::nullopt};
}

awaitable<void> Witnesses::dropped(std::shared_ptr<Game> game, std::uint64_t holder) {
  const auto still_held = [&] {
    const auto found = games_.find(game->id);
    return found != games_.end() && found->second == game && !game->proving && game->holder == holder;
  };
  if (!still_held()) co_return;
  game->dropped_at_ms = server_clock::now_ms();
  // Stopping: the stop keeps every line, and the next server reads the
  // break from the arrival of the last.
  if (app_.draining) co_return;
  const bool all_kept = co_await kept(game);
  if (!all_kept || !still_held() || game->noting) co_return;
  game->noting = true;
  auto note = [id = game->id, longest = game->longest_break_ms, at = game->dropped_at_ms](store::Store& store) {
    store.note_live(id, longest, at);
  };
  bool noted = true;
  try {
    co_await app_.store.run(std::move(note));
  } catch (const failure::StoreFailure& fault) {
    failure::log(failure::Kind::store_unavailable, "witness note", fault.what());
    noted = false;
  }
  game->noting = false;
  if (noted) game->noted_dropped = true;
  if (!still_held()) {
    // Taken up while the note was on its way: the store hears it is back.
    if (noted && game->dropped_at_ms < 0) co_await note_back(game);
    co_return;
  }
  // Kept and noted: a take-up reads it back, here or on another server.
  if (noted && game->pending.empty() && game->in_flight == 0) forget(games_.find(game->id));
}

awaitable<void> Witnesses::finished(std::shared_ptr<Game> game) {
  if (audience_) audience_->ended(*game);
  if (const auto found = games_.find(game->id); found != games_.end() && found->second == game) forget(found);
  auto end = [id = game->id](store::Store& store) { store.end_live(id); };
  try {
    co_await app_.store.run(std::move(end));
  } catch (const failure::StoreFailure& fault) {
    // Left to be forgotten as abandoned.
    failure::log(failure::Kind::store_unavailable, "witness end", fault.what());
  }
}

std::shared_ptr<Game> Witnesses::find(const std::string& id) const {
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : found->second;
}

namespace {

// Lines `from` to `to` of chunks in order, each line once.
void take_lines(std::string& out, std::int64_t& next, std::int64_t to, std::int64_t first, std::string_view text) {
  for (std::int64_t line = first; !text.empty() && next <= to; ++line) {
    const std::size_t end = text.find('\n') + 1;
    if (line == next) {
      out += text.substr(0, end);
      ++next;
    }
    text.remove_prefix(end);
  }
}

}  // namespace

awaitable<std::optional<std::string>> lines_between(App& app, std::string id, std::deque<store::LiveLines> recent,
                                                    std::int64_t from, std::int64_t to) {
  std::string out;
  std::int64_t next = from;
  if (from <= to && (recent.empty() || recent.front().from_line > from)) {
    // Older than the recent lines: from the store, then the rest from them.
    auto read = [id](store::Store& store) { return store.live(id); };
    std::optional<store::LiveGame> stored;
    try {
      stored = co_await app.store.run(std::move(read));
    } catch (const failure::StoreFailure& fault) {
      failure::log(failure::Kind::store_unavailable, "watch", fault.what());
      co_return std::nullopt;
    }
    if (stored) take_lines(out, next, to, 1, read_back(*stored).text);
  }
  for (const store::LiveLines& chunk : recent) take_lines(out, next, to, chunk.from_line, chunk.lines);
  co_return out;
}

void Witnesses::forget(std::map<std::string, std::shared_ptr<Game>>::iterator found) {
  for (const store::LiveLines& chunk : found->second->pending) {
    pending_bytes_ -= std::min(pending_bytes_, chunk.lines.size());
  }
  found->second->pending.clear();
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
  // Over their bytes (the store down a long while): the games left longest
  // ago go first.
  while (pending_bytes_ > most_bytes * 3 / 4) {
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
