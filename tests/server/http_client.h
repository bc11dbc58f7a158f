// A test's client of the server on loopback: plain HTTP requests, a
// player's name and token, and a witnessed game's WebSocket.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct Reply {
  int status = 0;
  std::string body;
  std::string retry_after;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string header(const std::string& name) const;  // "" when it is not there
};

using Headers = std::vector<std::pair<std::string, std::string>>;

Reply request(unsigned short port, const std::string& method, const std::string& target, const std::string& body = "",
              const Headers& headers = {});
// A new name's token; throws when the server will not give one.
std::string register_player(unsigned short port, const std::string& name);
Reply submit(unsigned short port, const std::string& token, const std::string& recording);

// One witnessed game's socket.
class Witness {
 public:
  explicit Witness(unsigned short port, const std::string& origin = "", const std::string& path = "/api/v1/witness");
  ~Witness();
  void send(const nlohmann::json& message);
  nlohmann::json receive();  // the next message
  void drop();               // the connection goes, as a network's might

 private:
  boost::asio::io_context io_;
  std::unique_ptr<boost::beast::websocket::stream<boost::beast::tcp_stream>> socket_;
};

}  // namespace test_support
