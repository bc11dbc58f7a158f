/*
 * Accepts connections in a loop in which each accept starts the next, and gives each one a token
 * from the address book to hold while it lives. The list of weak pointers lets stop() reach the
 * open connections without keeping them alive.
 */
#include "server/http/listener.h"

#include <algorithm>
#include <boost/asio/strand.hpp>

namespace http_server {

Listener::Listener(boost::asio::io_context& io, const tcp::endpoint& endpoint, const Routes& routes, AddressBook& book)
    : io_(io), acceptor_(io), routes_(routes), book_(book) {
  // These calls throw on failure, so a port already taken is known before serving starts.
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

// Asked of the acceptor, because with port 0 the system picks the number.
unsigned short Listener::port() const { return acceptor_.local_endpoint().port(); }

void Listener::start() { accept(); }

void Listener::stop() {
  beast::error_code ignored;
  acceptor_.close(ignored);
  for (const auto& weak : connections_) {
    if (auto connection = weak.lock()) connection->close_if_idle();
  }
  connections_.clear();
}

void Listener::accept() {
  acceptor_.async_accept(io_, [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
    // stop() closes the acceptor, which ends the loop here; after another error the loop goes on.
    if (error == boost::asio::error::operation_aborted || !self->acceptor_.is_open()) return;
    if (!error) {
      beast::error_code ignored;
      const std::string address = socket.remote_endpoint(ignored).address().to_string();
      if (auto counted = self->book_.connect(address)) {
        auto connection = std::make_shared<Connection>(std::move(socket), self->routes_, address, std::move(counted));
        connection->start();
        // Forget the ended ones now and then, so the list stays short.
        if (self->connections_.size() > 1024) {
          std::erase_if(self->connections_, [](const auto& weak) { return weak.expired(); });
        }
        self->connections_.push_back(connection);
      }
      // Over its share: the socket closes as it goes out of scope.
    }
    self->accept();
  });
}

}  // namespace http_server
