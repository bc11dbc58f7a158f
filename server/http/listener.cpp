/*
 * Binds a listening socket and runs one accept loop that gives each new connection a seat in the
 * address book and a serve_connection coroutine of its own. The loop and the connections are
 * detached and go on using this Listener and its Edges after start() has returned, so both must
 * outlive them. stop() ends the loop by closing the acceptor, which completes the pending accept
 * with an error.
 */
#include "server/http/listener.h"

#include <fcntl.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "server/app.h"
#include "server/log.h"

namespace http_server {
namespace {

using boost::asio::redirect_error;
using boost::asio::use_awaitable;

// EMFILE, this process's own limit, is Asio's no_descriptors; ENFILE, the limit of the whole
// system, has no Asio name and is compared by number.
bool out_of_descriptors(const beast::error_code& error) {
  return error == boost::asio::error::no_descriptors || error == boost::asio::error::no_buffer_space ||
         error == boost::asio::error::no_memory || error.value() == ENFILE;
}

}  // namespace

void close_on_exec(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFD);
  if (flags >= 0) fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

tcp::acceptor bind_to(boost::asio::io_context& io, const tcp::endpoint& endpoint) {
  tcp::acceptor acceptor(io);
  acceptor.open(endpoint.protocol());
  close_on_exec(acceptor.native_handle());
  // Must come before bind(), or a restart could fail while old connections on the port are still
  // in TIME_WAIT.
  acceptor.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(boost::asio::socket_base::max_listen_connections);
  return acceptor;
}

Listener::Listener(boost::asio::io_context& io, tcp::acceptor acceptor, Edges& edges)
    : io_(io), acceptor_(std::move(acceptor)), edges_(edges) {}

unsigned short Listener::port() const { return acceptor_.local_endpoint().port(); }

void Listener::start() { boost::asio::co_spawn(io_, accept(), boost::asio::detached); }

void Listener::stop() {
  beast::error_code ignored;
  acceptor_.close(ignored);
  edges_.waiting.close_all();
}

boost::asio::awaitable<void> Listener::accept() {
  boost::asio::steady_timer pause(io_);
  bool said_full = false;
  for (;;) {
    beast::error_code error;
    tcp::socket socket = co_await acceptor_.async_accept(redirect_error(use_awaitable, error));
    // The is_open() test also covers a stop() during the pause below: the next accept then fails
    // with another error than operation_aborted, and the loop would spin on it.
    if (error == boost::asio::error::operation_aborted || !acceptor_.is_open()) co_return;
    if (out_of_descriptors(error)) {
      if (!said_full) server_log::failure("accept", "out of descriptors: " + error.message() + "; pausing");
      said_full = true;
      pause.expires_after(std::chrono::milliseconds(100));
      co_await pause.async_wait(redirect_error(use_awaitable, error));
      continue;
    }
    said_full = false;
    if (error) continue;
    close_on_exec(socket.native_handle());
    beast::error_code no_peer;
    const auto peer = socket.remote_endpoint(no_peer);
    if (no_peer) continue;
    std::optional<AddressBook::Seat> seat = edges_.app.addresses->seat(AddressBook::key_of(peer.address()));
    if (!seat) continue;  // over its share: the socket closes as it goes out of scope
    boost::asio::co_spawn(io_, serve_connection(edges_, std::move(socket), std::move(*seat)), boost::asio::detached);
  }
}

}  // namespace http_server
