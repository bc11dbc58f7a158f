// Witnessed play: a WebSocket per game in play, whose recording lines the
// server notes as they arrive (docs/server-api.md). At the end the game
// is proven as any recording is, and ranked on the witnessed board only
// when its clock kept the server's pace (pace.h).
#pragma once

#include <boost/beast/core.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/http/connection.h"
#include "server/witness/game_book.h"

class Witnesses : public GameBook {
 public:
  explicit Witnesses(App& app);

  // A WebSocket upgrade of /api/v1/witness.
  void upgrade(boost::beast::tcp_stream&& stream, http_server::Request&& request, const std::string& address);
  // The server stops: every socket closes.
  void stop();

  App& app() override { return app_; }
  std::shared_ptr<WitnessedGame> take_up(std::int64_t player_id, const std::string& game_id,
                                         const std::shared_ptr<WitnessSocket>& socket, std::string& why) override;
  void dropped(const std::shared_ptr<WitnessedGame>& game, const WitnessSocket* socket) override;
  void finished(const std::shared_ptr<WitnessedGame>& game) override;
  bool origin_allowed(const http_server::Request& request) const;

 private:
  void forget_abandoned(std::int64_t now);

  App& app_;
  std::map<std::string, std::shared_ptr<WitnessedGame>> games_;
  std::map<std::int64_t, std::string> game_of_player_;
  std::vector<std::weak_ptr<WitnessSocket>> sockets_;
};
