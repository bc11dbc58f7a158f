// One client's connection as one coroutine: read a request under the
// limits (limits.h), route it, write the answer, again while the client
// keeps the connection; a WebSocket upgrade hands the socket over whole,
// with its seat in the address book, so it still counts as the client's.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <set>

#include "server/http/address_book.h"
#include "server/http/exchange.h"
#include "server/http/router.h"

namespace http_server {

using tcp = boost::asio::ip::tcp;
using Upgrade =
    std::function<boost::asio::awaitable<void>(beast::tcp_stream stream, Request request, AddressBook::Seat seat)>;

// The connections waiting for their next request: a stopping server ends
// them, and lets the others finish. Kept on the I/O thread.
class Waiting {
 public:
  void add(beast::tcp_stream* stream) { streams_.insert(stream); }
  void remove(beast::tcp_stream* stream) { streams_.erase(stream); }
  void close_all();

 private:
  std::set<beast::tcp_stream*> streams_;
};

struct Edges {
  App& app;
  const Router& router;
  Upgrade upgrade;
  Waiting& waiting;
  std::function<bool()> draining;
};

boost::asio::awaitable<void> serve_connection(Edges& edges, tcp::socket socket, AddressBook::Seat seat);

}  // namespace http_server
