// Accepts connections on one address, counting them per client address,
// until it is told to stop.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <vector>

#include "server/http/address_book.h"
#include "server/http/connection.h"

namespace http_server {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& io, const tcp::endpoint& endpoint, const Routes& routes, AddressBook& book);
  void start();
  // No new connection; those waiting for a request end.
  void stop();
  unsigned short port() const;

 private:
  void accept();

  boost::asio::io_context& io_;
  tcp::acceptor acceptor_;
  const Routes& routes_;
  AddressBook& book_;
  std::vector<std::weak_ptr<Connection>> connections_;
};

}  // namespace http_server
