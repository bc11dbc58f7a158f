// The load tool's client of the server on loopback, on Boost.Beast's
// asynchronous calls as C++20 coroutines: one io_context carries every
// request and socket at once.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>
#include <string>

namespace load_client {

using Endpoint = boost::asio::ip::tcp::endpoint;

Endpoint loopback(unsigned short port);

struct Reply {
  int status = 0;  // 0: no answer (the error says why)
  std::string body;
  std::string error;
};

// A socket bound to `from` (unbound when it is unspecified), to connect.
void bind_to(boost::asio::ip::tcp::socket& socket, const boost::asio::ip::address& from);

// One request on a connection of its own, from the loopback address
// `from` when one is given; never throws.
boost::asio::awaitable<Reply> request(Endpoint server, std::string method, std::string target, std::string body,
                                      std::string token = "", boost::asio::ip::address from = {});

// A witnessed game's socket, sending and receiving JSON messages.
class Witness {
 public:
  explicit Witness(boost::asio::any_io_executor executor);
  boost::asio::awaitable<void> open(Endpoint server, boost::asio::ip::address from = {});
  boost::asio::awaitable<void> send(const nlohmann::json& message);
  boost::asio::awaitable<nlohmann::json> receive();
  void drop();  // the connection goes at once, as a network's might

 private:
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
};

}  // namespace load_client
