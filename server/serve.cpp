/*
 * Builds the witnesses, watchers, routes and listener as locals of one call, then runs the I/O
 * loop on the calling thread until its work is done. Handlers hold references to those locals and
 * to the App, so these must outlive the loop. A signal starts the stop from inside the loop, a
 * watchdog thread bounds how long it may take, and the feed and the provers are shut down after
 * the loop has returned.
 */
#include "server/serve.h"

#include <boost/asio/signal_set.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "server/api.h"
#include "server/app.h"
#include "server/archive/run_page.h"
#include "server/board/board_api.h"
#include "server/board/board_routes.h"
#include "server/http/listener.h"
#include "server/live/live_routes.h"
#include "server/live/redis_feed.h"
#include "server/live/watch_socket.h"
#include "server/log.h"
#include "server/static_files.h"
#include "server/witness/witness_socket.h"

namespace {

http_server::Router routes_of(App& app, witness::Witnesses& witnesses, live::Watchers& watchers) {
  http_server::Router router;
  router.allow_origin(app.options.origin);
  api::add_routes(router);
  board_api::add_routes(router);
  live::add_routes(router, witnesses, watchers);
  board_routes::add_routes(router);
  run_page::add_routes(router);
  router.files([&app](const http_server::Call& call) {
    return static_files::answer(app.options.web, call.target.path, call.version());
  });
  return router;
}

}  // namespace

int serve(App& app, boost::asio::ip::tcp::acceptor acceptor) {
  witness::Witnesses witnesses(app);
  witnesses.start();
  live::Watchers watchers(app.io, witnesses);
  // Several servers' live games on one Redis: the feed's two threads.
  std::unique_ptr<live::RedisFeed> feed;
  // With no address configured, feed stays null and the watchers are never given one.
  if (!app.options.live.empty()) {
    feed = std::make_unique<live::RedisFeed>(
        app.io, app.options.live, [&watchers](live::Entry entry) { watchers.arrived(std::move(entry)); },
        [&watchers](bool up) { watchers.feed_up(up); });
    watchers.use_feed(feed.get());
  }
  const http_server::Router router = routes_of(app, witnesses, watchers);
  http_server::Waiting waiting;
  http_server::Edges edges{
      app, router,
      [&witnesses, &watchers](boost::beast::tcp_stream stream, http_server::Request request, AddressBook::Seat seat) {
        // One handler takes the upgraded streams of both kinds: this exact path goes to the
        // watchers, every other one to witnessed play.
        if (http_server::parse_target(request.target()).path == "/api/v1/watch") {
          return live::watch(witnesses, watchers, std::move(stream), std::move(request), std::move(seat));
        }
        return witness::serve(witnesses, std::move(stream), std::move(request), std::move(seat));
      },
      waiting, [&app] { return app.draining; }};
  http_server::Listener listener(app.io, std::move(acceptor), edges);
  listener.start();
  // An IPv6 address needs brackets in a URL, or its colons would run into the port's: "::1" is
  // printed as "[::1]".
  const bool v6 = boost::asio::ip::make_address(app.options.host).is_v6();
  const std::string host = v6 ? "[" + app.options.host + "]" : app.options.host;
  std::printf("gulpquest-server: listening on http://%s:%u/ (the board at /scores)\n", host.c_str(), listener.port());
  std::fflush(stdout);
  boost::asio::signal_set signals(app.io, SIGTERM, SIGINT);
  // The stop waits for what is under way, but not for ever: whatever is
  // still waiting 30 s after the signal is let go (every acknowledged run
  // is committed by then).
  std::mutex stopping;
  std::condition_variable stopped;
  bool ran = false;
  std::thread watchdog;
  signals.async_wait([&](boost::system::error_code error, int) {
    // A cancelled wait also lands here, with an error set, and must not start a stop.
    if (error) return;
    app.draining = true;
    listener.stop();
    witnesses.stop();
    watchers.stop();
    // The wait needs a thread of its own: blocking here would hold up the loop that has to finish
    // the remaining work.
    watchdog = std::thread([&] {
      std::unique_lock lock(stopping);
      if (!stopped.wait_for(lock, std::chrono::seconds(30), [&] { return ran; })) {
        std::fputs("gulpquest-server: still waiting 30 s after the stop; stopping anyway\n", stderr);
        app.io.stop();
      }
    });
  });
  app.io.run();
  {
    // Setting ran under the mutex keeps the watchdog from missing the notice between testing it
    // and going to sleep.
    std::lock_guard lock(stopping);
    ran = true;
  }
  stopped.notify_all();
  // Without a signal there is no thread to join. With one, the join must come before the mutex and
  // the condition variable it uses go away.
  if (watchdog.joinable()) watchdog.join();
  if (feed) feed->stop();
  app.provers.drain();
  std::puts("gulpquest-server: stopped, every acknowledged run kept");
  return 0;
}
