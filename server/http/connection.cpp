#include "server/http/connection.h"

#include <array>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

#include "server/http/limits.h"
#include "server/log.h"

namespace http_server {
namespace {

using boost::asio::awaitable;
using boost::asio::redirect_error;
using boost::asio::use_awaitable;

// Only plain chunked framing is taken: any other coding is refused before
// a body is read, so no two readers of one request disagree on its end.
bool framing_refused(const Request& request) {
  const auto coding = request.find(http::field::transfer_encoding);
  return coding != request.end() && !beast::iequals(coding->value(), "chunked");
}

template <class Body>
awaitable<std::size_t> write(beast::tcp_stream& stream, http::response<Body>& response, bool head_only,
                             beast::error_code& error) {
  response.prepare_payload();
  stream.expires_after(http_limits::reply_deadline);
  if (!head_only) co_return co_await http::async_write(stream, response, redirect_error(use_awaitable, error));
  // HEAD: the header alone, with the length the body would have.
  http::response_serializer<Body> serializer(response);
  co_await http::async_write_header(stream, serializer, redirect_error(use_awaitable, error));
  co_return 0;
}

// A request refused before its body was read: the client may still be
// sending it, and closing now would reset the connection and lose the
// answer, so the rest is read and dropped for a moment first.
awaitable<void> linger(beast::tcp_stream& stream) {
  beast::error_code error;
  stream.socket().shutdown(tcp::socket::shutdown_send, error);
  stream.expires_after(std::chrono::seconds(2));
  std::array<char, 16384> scratch;
  while (!error) co_await stream.async_read_some(boost::asio::buffer(scratch), redirect_error(use_awaitable, error));
}

awaitable<void> refuse(beast::tcp_stream& stream, unsigned status, const char* code, const std::string& why) {
  Response response = error_answer(status, code, why, 11);
  response.keep_alive(false);
  beast::error_code error;
  co_await write(stream, response, false, error);
  if (!error) co_await linger(stream);
}

std::size_t status_of(const Answer& answer) {
  return std::visit([](const auto& response) { return static_cast<std::size_t>(response.result_int()); }, answer);
}

void close(beast::tcp_stream& stream) {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.socket().close(ignored);
}

}  // namespace

void Waiting::close_all() {
  for (beast::tcp_stream* stream : streams_) {
    beast::error_code ignored;
    stream->socket().close(ignored);
  }
  streams_.clear();
}

awaitable<void> serve_connection(Edges& edges, tcp::socket socket, AddressBook::Seat seat) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  const std::string client = seat.key();
  for (int served = 0;; ++served) {
    if (edges.draining()) break;
    http::request_parser<http::string_body> parser;
    parser.header_limit(http_limits::most_header);
    parser.body_limit(http_limits::most_body);
    // A new connection says hello at once or is cut, so a silent one holds
    // little; a kept one may wait a while for its next request.
    stream.expires_after(served == 0 ? http_limits::hello_deadline : http_limits::idle_deadline);
    beast::error_code error;
    edges.waiting.add(&stream);
    co_await http::async_read_header(stream, buffer, parser, redirect_error(use_awaitable, error));
    edges.waiting.remove(&stream);
    const auto started = std::chrono::steady_clock::now();
    if (error == http::error::header_limit)
      co_return co_await refuse(stream, 431, "bad_request", "the header is over 8 KiB");
    if (error == http::error::body_limit) co_return co_await refuse(stream, 413, "too_large", "the body is over 1 MiB");
    if (error) break;
    if (beast::websocket::is_upgrade(parser.get())) {
      stream.expires_never();
      // The socket lives on as a WebSocket, as long as its game: the read
      // buffer (up to 64 KiB, as Beast reads) goes now, not with the game.
      buffer = beast::flat_buffer();
      co_return co_await edges.upgrade(std::move(stream), parser.release(), std::move(seat));
    }
    if (framing_refused(parser.get())) {
      co_return co_await refuse(stream, 400, "bad_request",
                                "a body is sent with Content-Length or chunked, nothing else");
    }
    if (const auto length = parser.content_length(); length && *length > http_limits::most_body) {
      co_return co_await refuse(stream, 413, "too_large", "the body is over 1 MiB");
    }
    {
      Call header{edges.app, parser.get(), parse_target(parser.get().target()), client, {}};
      if (std::optional<Response> refused = edges.router.before_body(header)) {
        refused->keep_alive(false);
        co_await write(stream, *refused, false, error);
        if (!error) co_await linger(stream);
        co_return;
      }
    }
    stream.expires_after(http_limits::request_deadline);
    if (parser.get()[http::field::expect] == "100-continue") {
      http::response<http::empty_body> go_on{http::status::continue_, parser.get().version()};
      co_await http::async_write(stream, go_on, redirect_error(use_awaitable, error));
      if (error) break;
    }
    co_await http::async_read(stream, buffer, parser, redirect_error(use_awaitable, error));
    if (error == http::error::body_limit) co_return co_await refuse(stream, 413, "too_large", "the body is over 1 MiB");
    if (error) break;
    stream.expires_never();
    Request request = parser.release();
    Call call{edges.app, request, parse_target(request.target()), client, {}};
    Answer answer = co_await edges.router.answer(call);
    const bool keep = request.keep_alive() && !edges.draining();
    const bool head_only = request.method() == http::verb::head;
    const std::size_t bytes = co_await std::visit(
        [&](auto& response) -> awaitable<std::size_t> {
          response.keep_alive(keep);
          response.set("X-Frame-Options", "DENY");
          response.set("X-Content-Type-Options", "nosniff");
          co_return co_await write(stream, response, head_only, error);
        },
        answer);
    server_log::access(
        client, request.method_string(), call.target.path, static_cast<unsigned>(status_of(answer)), bytes,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    if (error || !keep) break;
  }
  close(stream);
}

}  // namespace http_server
