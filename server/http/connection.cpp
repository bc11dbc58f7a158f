/*
 * Runs one client connection as a chain of asynchronous steps: read the header, check it, read the
 * body, hand the request to the routes, send the answer, then read the next header or close. Each
 * pending handler holds a shared pointer to the connection, which keeps it alive; while a route
 * works, its Exchange does. A request over the limits is answered at once, and what the client
 * still sends is drained before the close.
 */
#include "server/http/connection.h"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket.hpp>

#include "server/http/limits.h"

namespace http_server {

const std::string& Exchange::address() const { return connection_->address(); }

void Exchange::respond(Response response) const {
  auto connection = connection_;
  // Posted rather than sent here, because the caller may be on another thread and the stream must
  // not be used from two at once.
  boost::asio::post(connection->stream_.get_executor(),
                    [connection, response = std::move(response)]() mutable { connection->send(std::move(response)); });
}

void Exchange::respond(FileResponse response) const {
  auto connection = connection_;
  auto held = std::make_shared<FileResponse>(std::move(response));
  boost::asio::post(connection->stream_.get_executor(),
                    [connection, held]() mutable { connection->send(std::move(*held)); });
}

Connection::Connection(tcp::socket&& socket, const Routes& routes, std::string address, std::shared_ptr<void> counted)
    : stream_(std::move(socket)), routes_(routes), address_(std::move(address)), counted_(std::move(counted)) {}

// Kept out of the constructor, since shared_from_this works only once a shared_ptr owns the
// object.
void Connection::start() {
  boost::asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_header(); });
}

void Connection::close_if_idle() {
  // Closing makes the pending read fail, so on_header runs end(). A header that is only partly in
  // counts as idle too.
  if (idle_) stream_.socket().close();
}

void Connection::read_header() {
  if (routes_.draining()) return end();
  // A Beast parser takes one message, so each request gets a new one. buffer_ stays, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(http_limits::most_header);
  parser_->body_limit(http_limits::most_body);
  idle_ = true;
  // A kept connection may wait a while for its next request; a new one
  // sends its first at once or is cut, so slow clients hold little.
  stream_.expires_after(served_ == 0 ? http_limits::request_deadline : http_limits::idle_deadline);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_header(error); });
}

void Connection::on_header(beast::error_code error) {
  idle_ = false;
  if (error == http::error::header_limit)
    return refuse(http::status::request_header_fields_too_large, "the header is over 8 KiB");
  if (error == http::error::body_limit) return refuse(http::status::payload_too_large, "the body is over 1 MiB");
  if (error) return end();
  auto& request = parser_->get();
  if (boost::beast::websocket::is_upgrade(request)) {
    // The deadline set for the header must not follow the stream to its new owner.
    stream_.expires_never();
    if (routes_.upgrade) routes_.upgrade(std::move(stream_), parser_->release(), address_);
    return;
  }
  // A body known to be too large is refused before it is read.
  if (const auto length = parser_->content_length(); length && *length > http_limits::most_body) {
    return refuse(http::status::payload_too_large, "the body is over 1 MiB");
  }
  // The body gets its own 10 seconds, however much of the header's time was used.
  stream_.expires_after(http_limits::request_deadline);
  // Such a client holds its body back until it sees 100 Continue, so that goes out before the body
  // is read.
  if (request[http::field::expect] == "100-continue") {
    auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, request.version());
    http::async_write(stream_, *go_on, [self = shared_from_this(), go_on](beast::error_code error, std::size_t) {
      if (error) return self->end();
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code error, std::size_t) { self->on_body(error); });
    });
    return;
  }
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_body(error); });
}

void Connection::on_body(beast::error_code error) {
  if (error == http::error::body_limit) return refuse(http::status::payload_too_large, "the body is over 1 MiB");
  if (error) return end();
  // No deadline runs while the route works out its answer; send sets the next one.
  stream_.expires_never();
  ++served_;
  Request request = parser_->release();
  // send asks about draining again, since the answer may come much later.
  keep_alive_ = request.keep_alive() && !routes_.draining();
  routes_.request(std::move(request), Exchange(shared_from_this()));
}

template <class Body>
void Connection::send(http::response<Body>&& response) {
  response.keep_alive(keep_alive_ && !routes_.draining());
  response.prepare_payload();
  // async_write keeps only a reference to the message, so the handler holds it until the write is
  // done.
  auto held = std::make_shared<http::response<Body>>(std::move(response));
  stream_.expires_after(http_limits::reply_deadline);
  http::async_write(stream_, *held, [self = shared_from_this(), held](beast::error_code error, std::size_t) {
    // This test comes first: a refused request also has keep-alive off, and would otherwise go
    // straight to end().
    if (!error && self->unread_) return self->linger();
    if (error || !held->keep_alive()) return self->end();
    self->read_header();
  });
}

// A request refused before its body was read: the client may still be
// sending it. Closing now would reset the connection and lose the answer,
// so the rest is read and dropped for a moment first.
void Connection::linger() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(std::chrono::seconds(2));
  auto scratch = std::make_shared<std::array<char, 16384>>();
  stream_.async_read_some(boost::asio::buffer(*scratch),
                          [self = shared_from_this(), scratch](beast::error_code error, std::size_t) {
                            // The loop ends when the client closes its side or sends nothing for
                            // two seconds.
                            if (error) return self->end();
                            self->linger();
                          });
}

void Connection::refuse(http::status status, const std::string& why) {
  Response response{status, 11};
  response.set(http::field::content_type, "application/json");
  // The text goes in unescaped, so it must hold no quote or backslash.
  response.body() = "{\"error\":\"" + why + "\"}";
  keep_alive_ = false;  // the rest of the request is never read
  unread_ = true;
  send(std::move(response));
}

void Connection::end() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace http_server
