// The server put together: the routes of every request (the API, the
// board's pages, the page's files, witnessed play's WebSocket), the
// listener, and the stop on SIGTERM or SIGINT.
#pragma once

#include <boost/asio/ip/tcp.hpp>

struct App;

// Serves on `acceptor` until SIGTERM or SIGINT, then takes no new request,
// finishes what it acknowledged, and returns the exit status.
int serve(App& app, boost::asio::ip::tcp::acceptor acceptor);
