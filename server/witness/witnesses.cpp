/*
 * Keeps the book of witnessed games and lets new sockets in. Games are held by id, with a second
 * map from each player to their latest game; sockets are held weakly, since their own pending
 * handlers keep them alive. A connection passes upgrade first, then its socket calls take_up,
 * dropped and finished as the game goes on. A dropped game stays in the book for a time so that
 * its player can resume it by id.
 */
#include "server/witness/witnesses.h"

#include <boost/beast/http.hpp>
#include <chrono>

#include "server/app.h"
#include "server/tokens.h"
#include "server/witness/witness_socket.h"

namespace {

namespace http = boost::beast::http;

// A game whose socket went is kept this long for its player to come back.
constexpr std::int64_t kept_for_ms = 3'600'000;

}  // namespace

std::int64_t steady_ms() {
  // A steady clock does not jump when the system time is set, so differences between arrivals stay
  // true. The value itself is no time of day.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Witnesses::Witnesses(App& app) : app_(app) {}

bool Witnesses::origin_allowed(const http_server::Request& request) const {
  const std::string_view origin = request[http::field::origin];
  // Programs that are not browsers send none; a browser always does.
  if (origin.empty()) return true;
  const std::string host(request[http::field::host]);
  // A page may connect to the host that served it under either scheme. A configured origin is
  // accepted besides, and an empty setting adds none.
  if (origin == "http://" + host || origin == "https://" + host) return true;
  return !app_.options.origin.empty() && origin == app_.options.origin;
}

void Witnesses::upgrade(boost::beast::tcp_stream&& stream, http_server::Request&& request, const std::string& address) {
  const std::string_view target = request.target();
  if (target != "/api/v1/witness" || !origin_allowed(request)) {
    auto refused = std::make_shared<http_server::Response>(http::status::forbidden, request.version());
    refused->set(http::field::content_type, "application/json");
    refused->body() = R"({"error":"witnessed play is at /api/v1/witness, from this server's own page"})";
    refused->prepare_payload();
    refused->keep_alive(false);
    // The stream and response must outlast this call, so the handler holds both until the write is
    // done.
    auto held = std::make_shared<boost::beast::tcp_stream>(std::move(stream));
    http::async_write(*held, *refused, [held, refused](boost::beast::error_code, std::size_t) {
      boost::beast::error_code ignored;
      held->socket().close(ignored);
    });
    return;
  }
  if (app_.draining) return;
  auto socket = std::make_shared<WitnessSocket>(std::move(stream), *this, address);
  // Expired entries are harmless and are swept only once the list has passed 1024.
  if (sockets_.size() > 1024) std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
  sockets_.push_back(socket);
  socket->start(std::move(request));
}

void Witnesses::stop() {
  for (const auto& weak : sockets_) {
    if (auto socket = weak.lock()) socket->close();
  }
  sockets_.clear();
}

std::shared_ptr<WitnessedGame> Witnesses::take_up(std::int64_t player_id, const std::string& game_id,
                                                  const std::shared_ptr<WitnessSocket>& socket, std::string& why) {
  const std::int64_t now = steady_ms();
  // Done before the lookup, so a game past its time cannot be resumed.
  forget_abandoned(now);
  if (!game_id.empty()) {
    const auto found = games_.find(game_id);
    // Another player's game gets the same answer as an unknown id.
    if (found == games_.end() || found->second->player_id != player_id) {
      why = "no such witnessed game: it ended, or was forgotten";
      return nullptr;
    }
    WitnessedGame& game = *found->second;
    // The old socket's read may fail only after this. By then the game names the new socket, so
    // dropped ignores the late word.
    if (auto old = game.socket.lock()) old->close();
    // Dropped at 10000 and back at 14000 makes a break of 4000; only the longest is kept. A
    // reconnect before the drop was noticed adds none.
    if (game.dropped_at_ms >= 0) game.longest_break_ms = std::max(game.longest_break_ms, now - game.dropped_at_ms);
    game.dropped_at_ms = -1;
    game.catching_up = true;
    game.resumed_ms = now;
    game.socket = socket;
    return found->second;
  }
  if (const auto playing = game_of_player_.find(player_id); playing != game_of_player_.end()) {
    const auto found = games_.find(playing->second);
    // The player's entry may name a game already forgotten, hence the lookup. A game blocks a new
    // one only while its socket is alive and not dropped.
    if (found != games_.end() && !found->second->socket.expired() && found->second->dropped_at_ms < 0) {
      why = "you have a witnessed game in play already";
      return nullptr;
    }
    if (found != games_.end()) games_.erase(found);  // left behind: a new game takes its place
  }
  auto game = std::make_shared<WitnessedGame>();
  game->id = tokens::fresh_token().substr(0, 24);
  game->player_id = player_id;
  game->began_ms = now;
  game->socket = socket;
  games_[game->id] = game;
  game_of_player_[player_id] = game->id;
  return game;
}

void Witnesses::dropped(const std::shared_ptr<WitnessedGame>& game, const WitnessSocket* socket) {
  // A game being judged needs no socket any more, and one that finished has left the book.
  if (games_.count(game->id) == 0 || game->judging || game->socket.lock().get() != socket) return;
  game->dropped_at_ms = steady_ms();
}

void Witnesses::finished(const std::shared_ptr<WitnessedGame>& game) {
  games_.erase(game->id);
  const auto playing = game_of_player_.find(game->player_id);
  // The entry goes only if it still names this game, so that a newer game of the same player keeps
  // its own.
  if (playing != game_of_player_.end() && playing->second == game->id) game_of_player_.erase(playing);
}

void Witnesses::forget_abandoned(std::int64_t now) {
  // Connected games have -1 and are kept whatever their age. Entries in game_of_player_ stay
  // behind, which take_up allows for.
  std::erase_if(games_, [now](const auto& entry) {
    return entry.second->dropped_at_ms >= 0 && now - entry.second->dropped_at_ms > kept_for_ms;
  });
}
