/*
 * Wires the server together and runs it until a signal. A request is offered to the API, then to
 * the board's pages, then, for GET and HEAD, to the page's files; what none of them takes gets a
 * 404 page. A signal sets the draining flag, which connections check before they read another
 * request, and stops the listener and the witnesses. The loop then returns once it has no work
 * left, and the provers are drained last.
 */
#include "server/serve.h"

#include <boost/asio/signal_set.hpp>
#include <cstdio>

#include "server/api.h"
#include "server/app.h"
#include "server/board/board_page.h"
#include "server/board/board_routes.h"
#include "server/http/listener.h"
#include "server/static_files.h"
#include "server/witness/witnesses.h"

namespace {

namespace http = boost::beast::http;

void not_found(const http_server::Request& request, const http_server::Exchange& exchange) {
  http_server::Response response{http::status::not_found, request.version()};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.body() = board_page::message("Not here", "<p>There is nothing at this address.</p>");
  exchange.respond(std::move(response));
}

// The lambdas refer to app and witnesses, and connections refer to the Routes, so all three must
// outlive the event loop's work.
http_server::Routes routes_of(App& app, Witnesses& witnesses) {
  http_server::Routes routes;
  routes.upgrade = [&witnesses](boost::beast::tcp_stream&& stream, http_server::Request&& request,
                                const std::string& address) {
    witnesses.upgrade(std::move(stream), std::move(request), address);
  };
  routes.draining = [&app] { return app.draining; };
  routes.request = [&app](http_server::Request&& request, const http_server::Exchange& exchange) {
    if (api::handle(app, request, exchange)) return;
    if (board_routes::handle(app, request, exchange)) return;
    if (request.method() == http::verb::get || request.method() == http::verb::head) {
      if (auto file = static_files::answer(app.options.web, std::string(request.target()), request.version())) {
        return exchange.respond(std::move(*file));
      }
    }
    not_found(request, exchange);
  };
  return routes;
}

}  // namespace

int serve(App& app) {
  Witnesses witnesses(app);
  const http_server::Routes routes = routes_of(app, witnesses);
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(app.options.host), app.options.port);
  auto listener = std::make_shared<http_server::Listener>(app.io, endpoint, routes, app.addresses);
  listener->start();
  const std::string host = endpoint.address().is_v6() ? "[" + app.options.host + "]" : app.options.host;
  std::printf("gulpquest-server: listening on http://%s:%u/ (the board at /scores)\n", host.c_str(), listener->port());
  // Output to a pipe or file is held in a buffer, so a program waiting for this line would not see
  // it yet.
  std::fflush(stdout);
  boost::asio::signal_set signals(app.io, SIGTERM, SIGINT);
  signals.async_wait([&](boost::system::error_code error, int) {
    if (error) return;
    app.draining = true;
    listener->stop();
    witnesses.stop();
  });
  app.io.run();
  app.provers.drain();
  std::puts("gulpquest-server: stopped, every acknowledged run kept");
  return 0;
}
