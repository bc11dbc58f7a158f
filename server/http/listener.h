// Accepts connections on one address until it is told to stop: each gets
// its seat in the address book (or is closed at once when its client, or
// the server, holds its share) and a coroutine of its own. When the
// process is out of descriptors it waits a moment instead of spinning.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "server/http/connection.h"

namespace http_server {

class Listener {
 public:
  // Takes an acceptor already listening (bind_to).
  Listener(boost::asio::io_context& io, tcp::acceptor acceptor, Edges& edges);
  void start();
  // No new connection; those waiting for a request end.
  void stop();
  unsigned short port() const;

 private:
  boost::asio::awaitable<void> accept();

  boost::asio::io_context& io_;
  tcp::acceptor acceptor_;
  Edges& edges_;
};

// No child process inherits it.
void close_on_exec(int descriptor);

// Listens on `endpoint`; throws saying why it cannot.
tcp::acceptor bind_to(boost::asio::io_context& io, const tcp::endpoint& endpoint);

}  // namespace http_server
