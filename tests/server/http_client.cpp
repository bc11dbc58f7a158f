/*
 * Speaks to the server under test over blocking sockets on 127.0.0.1. Each HTTP call opens its own
 * connection, sends one request and copies the answer into a Reply, so no state passes between
 * calls; registering a player and submitting a run are built on that same call. A Witness instead
 * keeps one WebSocket open from its constructor until drop() or its destructor. Connection and
 * read failures come out as exceptions, while an HTTP error status is an ordinary Reply.
 */
#include "tests/server/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace test_support {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

tcp::endpoint loopback(unsigned short port) { return {boost::asio::ip::make_address("127.0.0.1"), port}; }

}  // namespace

Reply request(unsigned short port, const std::string& method, const std::string& target, const std::string& body,
              const Headers& headers) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(60));
  stream.connect(loopback(port));
  http::request<http::string_body> out{http::string_to_verb(method), target, 11};
  out.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  // Set after Host, so a caller may replace it; of a name given twice the last value stays.
  for (const auto& [name, value] : headers) out.set(name, value);
  out.body() = body;
  // Derives Content-Length from the body, so it has to follow the body's assignment.
  out.prepare_payload();
  // A server may answer before it has read the whole body (413): the
  // answer counts, whatever became of the rest of the request.
  beast::error_code unsent;
  http::write(stream, out, unsent);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 64 MiB, above Beast's default limit for a response.
  parser.body_limit(64u << 20);
  // Throws if the connection ends before a whole answer, which also covers a failed write above.
  http::read(stream, buffer, parser);
  const auto& in = parser.get();
  Reply reply;
  reply.status = static_cast<int>(in.result_int());
  reply.body = in.body();
  // A header that is absent reads as an empty string.
  reply.retry_after = std::string(in[http::field::retry_after]);
  reply.content_type = std::string(in[http::field::content_type]);
  for (const auto& field : in) reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  // The answer is already copied, so an error here, such as a server that closed first, changes
  // nothing.
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  return reply;
}

std::string Reply::header(const std::string& name) const {
  for (const auto& [field, value] : headers) {
    // Header names compare without regard to case, and the first match wins.
    if (beast::iequals(field, name)) return value;
  }
  return "";
}

std::string register_player(unsigned short port, const std::string& name) {
  const Reply reply = request(port, "POST", "/api/v1/players", nlohmann::json{{"name", name}}.dump());
  if (reply.status != 201) throw std::runtime_error("no token for " + name + ": " + reply.body);
  return reply.json()["token"].get<std::string>();
}

Reply submit(unsigned short port, const std::string& token, const std::string& recording) {
  return request(port, "POST", "/api/v1/runs", recording, {{"Authorization", "Bearer " + token}});
}

Witness::Witness(unsigned short port, const std::string& origin, const std::string& path) {
  socket_ = std::make_unique<beast::websocket::stream<beast::tcp_stream>>(io_);
  beast::get_lowest_layer(*socket_).connect(loopback(port));
  if (!origin.empty()) {
    // Must be set before the handshake, whose request it alters; with an empty origin no Origin
    // header is sent.
    socket_->set_option(beast::websocket::stream_base::decorator(
        [origin](beast::websocket::request_type& request) { request.set(http::field::origin, origin); }));
  }
  socket_->handshake("127.0.0.1:" + std::to_string(port), path);
}

Witness::~Witness() {
  beast::error_code ignored;
  // socket_ is null after drop(). The error overload keeps the destructor from throwing.
  if (socket_) beast::get_lowest_layer(*socket_).socket().close(ignored);
}

void Witness::send(const nlohmann::json& message) {
  socket_->text(true);
  socket_->write(boost::asio::buffer(message.dump()));
}

nlohmann::json Witness::receive() {
  beast::flat_buffer buffer;
  socket_->read(buffer);
  // Text that isn't JSON gives a discarded value instead of an exception; a closed connection does
  // throw, in the read.
  return nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
}

// Ends the TCP connection without a WebSocket close frame. The object can't send, receive or drop
// again, as socket_ is null afterwards.
void Witness::drop() {
  beast::error_code ignored;
  beast::get_lowest_layer(*socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(*socket_).socket().close(ignored);
  socket_.reset();
}

}  // namespace test_support
