// One witnessed game's WebSocket: the hello with the token, then the
// recording's lines as the game writes them, then the verdict.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/http/connection.h"
#include "server/witness/game_book.h"

class WitnessSocket : public std::enable_shared_from_this<WitnessSocket> {
 public:
  WitnessSocket(boost::beast::tcp_stream&& stream, GameBook& games, std::string address);
  void start(http_server::Request&& request);
  void close();

 private:
  void read();
  void on_message();
  void hello(const nlohmann::json& message);
  void lines(const nlohmann::json& message);
  void judge();
  void send(const nlohmann::json& message);
  void write_next();
  void fail(const std::string& why, int line = 0, const char* code = "bad_request");

  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::beast::flat_buffer buffer_;
  GameBook& games_;
  const std::string address_;
  std::shared_ptr<WitnessedGame> game_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  bool closing_ = false;  // after the last message is out
  bool ended_ = false;
};
