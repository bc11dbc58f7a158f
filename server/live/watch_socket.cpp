/*
 * Serves one watcher's WebSocket from handshake to close. watch reads the hello, checks that the
 * game may be shown, joins Watchers and sends the lines so far; follow then sends what Watchers
 * queues, until the game ends or the watcher falls behind or goes. Meanwhile a second coroutine,
 * read_until_gone, keeps reading and reports the socket's end through a shared flag and the
 * watcher's wake timer. next_line, the next line due from the live messages, decides whether a
 * message is sent whole, cut, skipped or held until a gap is filled.
 */
#include "server/live/watch_socket.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "server/app.h"
#include "server/clock.h"
#include "server/periods.h"
#include "server/submission.h"
#include "server/witness/kept_game.h"

namespace live {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::asio::awaitable;
using boost::asio::redirect_error;
using boost::asio::use_awaitable;
using Socket = websocket::stream<beast::tcp_stream>;

constexpr std::size_t most_hello = 4096;
constexpr std::size_t catch_up_piece = 32u << 10;  // bytes of lines a catch-up message holds at most

// Bytes that are not valid UTF-8 are replaced, where dump would otherwise throw.
std::string dump(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Write errors are dropped here: callers learn of a dead socket from gone or is_open. text is a
// reference and must last until the write is done, as a temporary in the co_await expression does.
awaitable<void> send(Socket& socket, const std::string& text) {
  socket.text(true);
  beast::error_code ignored;
  co_await socket.async_write(boost::asio::buffer(text), redirect_error(use_awaitable, ignored));
}

awaitable<void> refuse(Socket& socket, const std::string& why, const char* code) {
  const nlohmann::json message{{"error", why}, {"code", std::string(code)}};
  co_await send(socket, dump(message));
  beast::error_code ignored;
  co_await socket.async_close(websocket::close_code::normal, redirect_error(use_awaitable, ignored));
}

struct Wanted {
  std::string game;
  std::int64_t from = 1;
  std::string token;  // "" for none: a daily game in play is shown to those who finished the day's
  std::string why;    // "" when the hello is sound
};

// Text that is not JSON does not throw: parse gives a discarded value, which is no object. A
// missing or null from stays 1, and a token that is no string is ignored.
Wanted parse_hello(const std::string& text) {
  const nlohmann::json hello = nlohmann::json::parse(text, nullptr, false);
  Wanted wanted;
  if (!hello.is_object() || !hello.contains("game") || !hello["game"].is_string()) {
    wanted.why = "the first message names the game: {\"game\": ID, \"from\": LINE}";
    return wanted;
  }
  wanted.game = hello["game"].get<std::string>();
  if (const auto from = hello.find("from"); from != hello.end() && !from->is_null()) {
    // The type test refuses negative numbers and fractions before get reads the value as unsigned.
    if (!from->is_number_unsigned() || from->get<std::uint64_t>() < 1 || from->get<std::uint64_t>() > (1u << 30)) {
      wanted.why = "\"from\" is the number of the first line wanted, from 1";
      return wanted;
    }
    wanted.from = from->get<std::int64_t>();
  }
  if (const auto token = hello.find("token"); token != hello.end() && token->is_string()) {
    wanted.token = token->get<std::string>();
  }
  return wanted;
}

// The lines so far, in pieces of whole lines.
awaitable<void> send_catch_up(Socket& socket, std::int64_t from, const std::string& lines) {
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = std::min(lines.size(), at + catch_up_piece);
    // Cut back to just after the last newline that fits: with that newline at byte 32000, this
    // piece ends there and the next starts at 32001.
    if (end < lines.size()) end = lines.rfind('\n', end - 1) + 1;
    // No newline inside the piece: rfind gave npos, and npos + 1 is 0, or it found one before at.
    // The long line then goes whole, past the usual size.
    if (end <= at) end = lines.find('\n', at) + 1;
    const std::string_view piece(lines.data() + at, end - at);
    const nlohmann::json message{{"from", from}, {"lines", piece}};
    co_await send(socket, dump(message));
    from += static_cast<std::int64_t>(std::count(piece.begin(), piece.end(), '\n'));
    at = end;
  }
}

// A daily game in play is shown once its day is over, or to a player who
// has finished that day's daily game (on either board): it gives nothing
// away to them.
awaitable<bool> may_watch(App& app, std::int64_t day, const std::string& token) {
  if (periods::day_of(server_clock::now_ms()) > day) co_return true;
  if (token.empty()) co_return false;
  const submission::Whose whose = co_await submission::player(app, token, "watch hello");
  const auto* player = std::get_if<store::Player>(&whose);
  if (!player) co_return false;
  auto finished = [id = player->id, day](store::Store& store) {
    for (const store::Board board : {store::Board::witnessed, store::Board::recorded}) {
      const std::vector<store::DailyResult> latest = store.dailies_of(id, board, 0, 1);
      if (!latest.empty() && latest.front().day == day) return true;
    }
    return false;
  };
  try {
    co_return co_await app.store.run(std::move(finished));
  } catch (const failure::StoreFailure&) {
    // While the store fails nobody can be shown to have finished the day's game, so the answer is
    // no.
    co_return false;
  }
}

// Reads what the watcher sends (nothing is expected) so that its pings and
// its close are seen; wakes the sender when the socket goes.
awaitable<void> read_until_gone(Socket& socket, std::shared_ptr<Watcher> watcher, std::shared_ptr<bool> gone) {
  beast::flat_buffer buffer;
  for (;;) {
    beast::error_code error;
    co_await socket.async_read(buffer, redirect_error(use_awaitable, error));
    if (error) break;
    buffer.consume(buffer.size());
  }
  *gone = true;
  // The flag is set before the wake, as follow tests it as soon as it resumes.
  watcher->wake.cancel();
}

// Lines a watcher has not had, before a message that starts past them (the
// feed was down a while): from the store, once it has them.
awaitable<bool> fill_gap(App& app, Socket& socket, const std::string& game, Watcher& watcher, std::int64_t before) {
  boost::asio::steady_timer wait(app.io);
  // Five waits of 1.5 seconds, so some 7.5 seconds and the store's own time at the longest.
  // Messages that come meanwhile gather in the watcher's queue and count towards its limits.
  for (int tries = 0; tries < 5; ++tries) {
    wait.expires_after(std::chrono::milliseconds(1500));  // a keep of the store's is once a second
    beast::error_code ignored;
    co_await wait.async_wait(redirect_error(use_awaitable, ignored));
    const std::optional<std::string> missing =
        co_await witness::lines_between(app, game, {}, watcher.next_line, before - 1);
    if (!missing) continue;
    if (witness::count_lines(*missing) != before - watcher.next_line) continue;
    co_await send_catch_up(socket, watcher.next_line, *missing);
    watcher.next_line = before;
    co_return true;
  }
  co_return false;
}

// The lines of a message the watcher has not had yet.
std::string unseen(const Message& message, std::int64_t next_line) {
  const nlohmann::json parsed = nlohmann::json::parse(*message.text, nullptr, false);
  std::string lines = parsed.value("lines", "");
  std::string_view rest = lines;
  for (std::int64_t line = message.from; line < next_line && !rest.empty(); ++line) {
    rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));
  }
  return std::string(rest);
}

awaitable<void> follow(App& app, Socket& socket, const std::string& game, Watcher& watcher, const bool& gone) {
  for (;;) {
    while (!watcher.queue.empty() && !gone) {
      // Copied and popped before any co_await, as Watchers may add to the queue while this
      // coroutine is suspended.
      const Message message = watcher.queue.front();
      watcher.queue.pop_front();
      watcher.queued_bytes -= message.text->size();
      // From 0 marks a notice, such as paused or resumed: it holds no lines, so next_line stays as
      // it is.
      if (message.from == 0) {
        co_await send(socket, *message.text);
        continue;
      }
      if (message.from + message.count <= watcher.next_line) continue;  // had them
      if (message.from > watcher.next_line && !co_await fill_gap(app, socket, game, watcher, message.from)) {
        co_return co_await refuse(socket, "lines of the game are missing; watch again from the line you had",
                                  "store_unavailable");
      }
      if (message.from < watcher.next_line) {
        const nlohmann::json rest{{"from", watcher.next_line}, {"lines", unseen(message, watcher.next_line)}};
        co_await send(socket, dump(rest));
      } else {
        co_await send(socket, *message.text);
      }
      watcher.next_line = message.from + message.count;
    }
    if (gone) co_return;
    // This and ended are tested only when the queue is empty, so the lines already queued go out
    // before the refusal or the end.
    if (watcher.behind) {
      co_return co_await refuse(socket, "you fell behind the game; watch again from the line you had", "too_slow");
    }
    if (watcher.ended) {
      const nlohmann::json message{{"ended", true}};
      co_await send(socket, dump(message));
      beast::error_code ignored;
      co_return co_await socket.async_close(websocket::close_code::normal, redirect_error(use_awaitable, ignored));
    }
    beast::error_code woken;
    // A cancel does nothing while nobody waits, so no co_await may come between the tests above
    // and this wait, or a wake would be lost.
    co_await watcher.wake.async_wait(redirect_error(use_awaitable, woken));
  }
}

// The game as the watcher sees it: from this server's own games, or from
// the feed's.
struct View {
  bool found = false;
  std::string player;
  std::optional<std::int64_t> daily;
  std::int64_t lines = 0;
  std::deque<store::LiveLines> recent;
};

// Everything is copied, recent included, as the game may change or go while watch is suspended. A
// game being proven counts as not found.
View view_of(witness::Witnesses& witnesses, Watchers& watchers, const std::string& id) {
  View view;
  if (watchers.fed()) {
    const Playing* game = watchers.playing(id);
    if (!game) return view;
    return View{true, game->player, game->daily, game->lines, game->recent};
  }
  const std::shared_ptr<witness::Game> game = witnesses.find(id);
  if (!game || game->proving) return view;
  return View{true, game->player.name, game->daily, game->lines, game->recent};
}

}  // namespace

// The seat has no name but lives in the coroutine's frame, so it is held until watch ends.
awaitable<void> watch(witness::Witnesses& witnesses, Watchers& watchers, beast::tcp_stream stream,
                      http_server::Request request, AddressBook::Seat) {
  App& app = witnesses.app();
  if (app.draining) co_return;
  Socket socket(std::move(stream));
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = std::chrono::seconds(60);
  timeout.keep_alive_pings = true;
  socket.set_option(timeout);
  // The limit stays for the whole connection, not only for the hello.
  socket.read_message_max(most_hello);
  beast::error_code error;
  co_await socket.async_accept(request, redirect_error(use_awaitable, error));
  if (error) co_return;
  beast::flat_buffer buffer;
  // The hello has five seconds. The deadline is lifted right after it, or later reads and writes
  // would run into it.
  socket.next_layer().expires_after(std::chrono::seconds(5));
  co_await socket.async_read(buffer, redirect_error(use_awaitable, error));
  socket.next_layer().expires_never();
  if (error) co_return;
  const Wanted wanted = parse_hello(beast::buffers_to_string(buffer.data()));
  if (!wanted.why.empty()) co_return co_await refuse(socket, wanted.why, "bad_request");
  View game = view_of(witnesses, watchers, wanted.game);
  if (!game.found) co_return co_await refuse(socket, "no such game in play", "not_found");
  if (game.daily && !co_await may_watch(app, *game.daily, wanted.token)) {
    co_return co_await refuse(
        socket, "a daily game in play is shown to those who finished that day's, or once the day is over", "not_found");
  }
  game = view_of(witnesses, watchers, wanted.game);  // the store was asked: it may have ended meanwhile
  if (!game.found) co_return co_await refuse(socket, "no such game in play", "not_found");
  // Nothing suspends between taking the view and joining, so no line falls between the two: with
  // 120 lines so far, next_line is 121, and what comes after waits in the queue while the first
  // 120 are sent.
  std::shared_ptr<Watcher> watcher = watchers.join(wanted.game, game.lines);
  if (!watcher) co_return co_await refuse(socket, "the server has as many watchers as it can; try again soon", "busy");
  const std::int64_t live_from = watcher->next_line;
  const nlohmann::json answer{{"game", wanted.game},
                              {"player", game.player},
                              {"have", live_from - 1},
                              {"watchers", watchers.count(wanted.game)}};
  co_await send(socket, dump(answer));
  auto gone = std::make_shared<bool>(false);
  auto done = std::make_shared<bool>(false);
  // Must stay a named local: the coroutine reaches its captures through this object, and the
  // socket by reference. Both last long enough because watch waits for done.
  auto reader = [&socket, watcher, gone, done]() -> awaitable<void> {
    co_await read_until_gone(socket, watcher, gone);
    *done = true;
  };
  boost::asio::co_spawn(app.io, reader(), boost::asio::detached);
  bool caught_up = true;
  if (wanted.from < live_from) {
    const std::optional<std::string> so_far =
        co_await witness::lines_between(app, wanted.game, std::move(game.recent), wanted.from, live_from - 1);
    caught_up = so_far.has_value();
    if (!so_far) {
      co_await refuse(socket, "the store is unavailable; try again soon", "store_unavailable");
    } else {
      co_await send_catch_up(socket, wanted.from, *so_far);
    }
  } else {
    watcher->next_line = wanted.from;
  }
  if (caught_up && socket.is_open()) co_await follow(app, socket, wanted.game, *watcher, *gone);
  watchers.leave(wanted.game, watcher);
  // The reader holds the socket until it ends.
  beast::error_code ignored;
  // Closing makes the pending read fail, which is what ends the reader when the watcher has not
  // gone by itself.
  socket.next_layer().socket().close(ignored);
  boost::asio::steady_timer wait(app.io);
  // Returning before done is set would destroy the socket under a read that still uses it.
  while (!*done) {
    wait.expires_after(std::chrono::milliseconds(5));
    co_await wait.async_wait(redirect_error(use_awaitable, ignored));
  }
}

}  // namespace live
