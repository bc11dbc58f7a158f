// One witnessed game's WebSocket, as one coroutine: the hello with the
// player's key, then the recording's lines as the game writes them, then
// the verdict (docs/server-api.md, "Witnessed play").
#pragma once

#include <boost/asio/awaitable.hpp>

#include "server/http/address_book.h"
#include "server/http/exchange.h"
#include "server/witness/witnesses.h"

namespace witness {

boost::asio::awaitable<void> serve(Witnesses& witnesses, boost::beast::tcp_stream stream, http_server::Request request,
                                   AddressBook::Seat seat);

}  // namespace witness
