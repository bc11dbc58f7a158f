// One watcher's WebSocket (/api/v1/watch), as one coroutine: its hello names
// the game and the first line it wants; it gets the lines so far, then
// each message of lines as the game sends it, then the game's end
// (docs/server-api.md, "Watching a game live").
#pragma once

#include <boost/asio/awaitable.hpp>

#include "server/http/address_book.h"
#include "server/http/exchange.h"
#include "server/live/watchers.h"

namespace live {

boost::asio::awaitable<void> watch(witness::Witnesses& witnesses, Watchers& watchers, boost::beast::tcp_stream stream,
                                   http_server::Request request, AddressBook::Seat seat);

}  // namespace live
