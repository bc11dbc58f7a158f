#include "bench/server/load_client.h"

#include <netinet/in.h>

#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

namespace load_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using asio::use_awaitable;

std::string host_of(const Endpoint& server) { return "127.0.0.1:" + std::to_string(server.port()); }

}  // namespace

Endpoint loopback(unsigned short port) { return {asio::ip::make_address("127.0.0.1"), port}; }

void bind_to(asio::ip::tcp::socket& socket, const asio::ip::address& from) {
  if (from.is_unspecified()) return;
  socket.open(from.is_v4() ? asio::ip::tcp::v4() : asio::ip::tcp::v6());
  // The port is chosen at connect, for that server: bound at once, the
  // address's ports run out while earlier connections wait out TIME_WAIT.
  const int late = 1;
  setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late);
  socket.bind({from, 0});
}

asio::awaitable<Reply> request(Endpoint server, std::string method, std::string target, std::string body,
                               std::string token, asio::ip::address from) {
  Reply reply;
  try {
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    bind_to(stream.socket(), from);
    stream.expires_after(std::chrono::seconds(60));
    co_await stream.async_connect(server, use_awaitable);
    http::request<http::string_body> out{http::string_to_verb(method), target, 11};
    out.set(http::field::host, host_of(server));
    if (!token.empty()) out.set(http::field::authorization, "Bearer " + token);
    out.body() = std::move(body);
    out.prepare_payload();
    co_await http::async_write(stream, out, use_awaitable);
    beast::flat_buffer buffer;
    http::response<http::string_body> in;
    co_await http::async_read(stream, buffer, in, use_awaitable);
    reply.status = static_cast<int>(in.result_int());
    reply.body = std::move(in.body());
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  } catch (const std::exception& failure) {
    reply.error = failure.what();
  }
  co_return reply;
}

Witness::Witness(asio::any_io_executor executor) : socket_(executor) {}

asio::awaitable<void> Witness::open(Endpoint server, asio::ip::address from) {
  bind_to(beast::get_lowest_layer(socket_).socket(), from);
  beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(30));
  co_await beast::get_lowest_layer(socket_).async_connect(server, use_awaitable);
  co_await socket_.async_handshake(host_of(server), "/api/v1/witness", use_awaitable);
  beast::get_lowest_layer(socket_).expires_never();
  // The server says nothing while a game streams; the tool's own deadline
  // bounds the wait for a verdict.
  socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
  socket_.text(true);
}

asio::awaitable<void> Witness::send(const nlohmann::json& message) {
  // The dumped text is a temporary that lives until the end of this whole expression, and so
  // across the wait; a split of the line needs a named string.
  co_await socket_.async_write(asio::buffer(message.dump()), use_awaitable);
}

asio::awaitable<nlohmann::json> Witness::receive() {
  beast::flat_buffer buffer;
  co_await socket_.async_read(buffer, use_awaitable);
  // Malformed text gives a discarded JSON value instead of an exception; a closed socket still
  // throws, from the read above.
  co_return nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
}

void Witness::drop() {
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);
}

}  // namespace load_client
