// One client's connection: reads its requests under the limits
// (http_limits), hands each to the server's routes, writes the answers,
// and hands a WebSocket upgrade over whole.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace http_server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using FileResponse = http::response<http::file_body>;

class Connection;

// Where one request's answer goes: from any thread, once.
class Exchange {
 public:
  explicit Exchange(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
  const std::string& address() const;
  void respond(Response response) const;
  void respond(FileResponse response) const;

 private:
  std::shared_ptr<Connection> connection_;
};

struct Routes {
  std::function<void(Request&& request, const Exchange& exchange)> request;
  // The connection is the WebSocket's from here on.
  std::function<void(beast::tcp_stream&& stream, Request&& request, const std::string& address)> upgrade;
  std::function<bool()> draining;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket&& socket, const Routes& routes, std::string address, std::shared_ptr<void> counted);
  void start();
  // Ends a connection waiting for its next request; one being answered
  // finishes first.
  void close_if_idle();
  const std::string& address() const { return address_; }

 private:
  friend class Exchange;
  void read_header();
  void on_header(beast::error_code error);
  void on_body(beast::error_code error);
  template <class Body>
  void send(http::response<Body>&& response);
  void refuse(http::status status, const std::string& why);
  void linger();
  void end();

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const Routes& routes_;
  const std::string address_;
  std::shared_ptr<void> counted_;
  bool idle_ = false;
  int served_ = 0;
  bool unread_ = false;  // a request refused before all of it was read
  bool keep_alive_ = false;
};

}  // namespace http_server
