#include "server/witness/witness_socket.h"

#include <sodium.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>

#include "server/app.h"
#include "server/clock.h"
#include "server/http/limits.h"
#include "server/http/router.h"
#include "server/run_json.h"
#include "server/submission.h"
#include "server/witness/kept_game.h"
#include "server/witness/messages.h"

namespace witness {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using boost::asio::awaitable;
using boost::asio::redirect_error;
using boost::asio::use_awaitable;
using Socket = websocket::stream<beast::tcp_stream&>;

constexpr std::size_t most_message = 64u << 10;
constexpr auto hello_deadline = std::chrono::seconds(5);
// A game writes a few dozen lines a second at most; a catch-up after a
// reconnect sends what it held at once. Every message counts, lines the
// server holds already too.
constexpr int lines_at_once = 2000;
constexpr int lines_a_second = 100;
constexpr int messages_at_once = 200;
constexpr int messages_a_second = 20;
constexpr std::int64_t bytes_at_once = 2 << 20;
constexpr std::int64_t bytes_a_second = 32 << 10;

template <class... Kinds>
struct Visit : Kinds... {
  using Kinds::operator()...;
};
template <class... Kinds>
Visit(Kinds...) -> Visit<Kinds...>;

// A seed no player can know before the game says hello: 2^32 to 2^53, so
// it is never a day's number and a page's script holds it exactly.
std::int64_t fresh_seed() {
  std::int64_t seed = 0;
  randombytes_buf(&seed, sizeof seed);
  return (seed & ((std::int64_t{1} << 53) - 1)) | (std::int64_t{1} << 32);
}

std::string dump(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json error_message(const std::string& why, const char* code, int line = 0, int retry_after = 0) {
  nlohmann::json message{{"error", why}, {"code", code}};
  if (line > 0) message["line"] = line;
  if (retry_after > 0) message["retry_after"] = retry_after;
  return message;
}

// How a witnessed game's outcome is told to its player, in one place.
nlohmann::json verdict_message(const submission::Outcome& outcome) {
  return std::visit(
      Visit{[](const submission::Ranked& ranked) {
              return nlohmann::json{{"verdict", run_json::of(ranked)}};
            },
            [](const submission::Refused& refused) { return error_message(refused.error, "refused", refused.line); },
            [](const submission::Duplicate& duplicate) {
              nlohmann::json message = error_message("this recording was sent before", "duplicate");
              message["id"] = duplicate.id;
              return message;
            },
            [](const submission::NoToken&) { return error_message("no key", "no_token"); },
            [](const submission::UnknownToken&) {
              return error_message("the token is not one this server gave", "unknown_token");
            },
            [](const submission::TooMany& many) {
              return error_message("too many submits from this address; try again later", "too_many", 0,
                                   many.retry_after);
            },
            [](const submission::Failed& failed) {
              const failure::Said said = failure::said(failed.kind);
              return error_message(said.text, said.code, 0, said.retry_after);
            }},
      outcome);
}

// The board of a proven witnessed game: its pace, its seed and its day.
submission::BoardRule board_rule(const Game& game) {
  return [arrivals = game.arrivals, longest_break = game.longest_break_ms, daily = game.daily, seed = game.seed](
             const verdict::Verdict& verdict, store::NewRun& run) {
    std::string reason = pace::fault(verdict.clock, arrivals, longest_break);
    // A game laid out from a seed the player chose could have been prepared.
    if (reason.empty() && seed && verdict.seed != seed) {
      reason = "the game did not start from the seed the server handed out";
    }
    if (reason.empty() && daily && verdict.daily != daily) reason = "the game was not the daily game it said it was";
    if (reason.empty() && daily && !run.daily) reason = "a daily game counts only on its own day";
    run.board = reason.empty() ? store::Board::witnessed : store::Board::recorded;
    run.note = reason;
  };
}

class Witnessed {
 public:
  Witnessed(Witnesses& witnesses, std::shared_ptr<beast::tcp_stream> raw, Socket& socket, std::string client)
      : witnesses_(witnesses),
        app_(witnesses.app()),
        raw_(std::move(raw)),
        socket_(socket),
        client_(std::move(client)) {}

  awaitable<void> run();

 private:
  awaitable<void> send(const nlohmann::json& message);
  awaitable<void> drain();
  void tell_watchers(int count);
  awaitable<void> settle();
  awaitable<bool> hello(const witness_messages::Hello& hello);
  // "" when the lines are taken; else why the socket closes.
  std::string lines(const witness_messages::Lines& lines);
  std::string count(std::size_t bytes);
  awaitable<bool> read_back();
  awaitable<void> prove();

  Witnesses& witnesses_;
  App& app_;
  std::shared_ptr<beast::tcp_stream> raw_;
  Socket& socket_;
  const std::string client_;
  std::uint64_t holder_ = 0;
  std::shared_ptr<Game> game_;
  std::int64_t opened_ms_ = server_clock::steady_ms();
  std::int64_t messages_ = 0;
  std::int64_t bytes_ = 0;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  std::shared_ptr<std::function<void(int)>> teller_;
};

// One write at a time: the count of watchers may come while a verdict goes.
awaitable<void> Witnessed::send(const nlohmann::json& message) {
  outbox_.push_back(dump(message));
  if (writing_) {
    boost::asio::steady_timer wait(app_.io);
    while (writing_ || !outbox_.empty()) {
      wait.expires_after(std::chrono::milliseconds(5));
      beast::error_code ignored;
      co_await wait.async_wait(redirect_error(use_awaitable, ignored));
      if (!writing_ && !outbox_.empty()) {
        writing_ = true;
        co_await drain();
      }
    }
    co_return;
  }
  writing_ = true;
  co_await drain();
}

// Its caller sets writing_ first: a drain spawned is not under way at once,
// and two writes at a time would break the socket.
awaitable<void> Witnessed::drain() {
  while (!outbox_.empty()) {
    const std::string text = std::move(outbox_.front());
    outbox_.pop_front();
    socket_.text(true);
    beast::error_code ignored;
    co_await socket_.async_write(boost::asio::buffer(text), redirect_error(use_awaitable, ignored));
  }
  writing_ = false;
}

// No count told after this, and none on its way: the socket may go.
awaitable<void> Witnessed::settle() {
  teller_.reset();
  boost::asio::steady_timer wait(app_.io);
  while (writing_) {
    wait.expires_after(std::chrono::milliseconds(5));
    beast::error_code ignored;
    co_await wait.async_wait(redirect_error(use_awaitable, ignored));
  }
}

void Witnessed::tell_watchers(int count) {
  outbox_.push_back(dump(nlohmann::json{{"watchers", count}}));
  if (writing_) return;
  writing_ = true;
  boost::asio::co_spawn(app_.io, drain(), boost::asio::detached);
}

awaitable<bool> Witnessed::hello(const witness_messages::Hello& hello) {
  submission::Whose whose = co_await submission::player(app_, hello.token, "witness hello");
  if (std::holds_alternative<submission::NoToken>(whose) || std::holds_alternative<submission::UnknownToken>(whose)) {
    co_await send(error_message("the token is not one this server gave", "unknown_token"));
    co_return false;
  }
  if (const auto* failed = std::get_if<submission::Failed>(&whose)) {
    const failure::Said said = failure::said(failed->kind);
    co_await send(error_message(said.text, said.code, 0, said.retry_after));
    co_return false;
  }
  // A new game that is not daily starts from a seed of the server's.
  std::optional<std::int64_t> seed;
  if (hello.game.empty() && !hello.daily) seed = fresh_seed();
  TakenUp taken = co_await witnesses_.take_up(std::get<store::Player>(whose), hello.game, hello.daily, seed, holder_);
  if (taken.failed) {
    const failure::Said said = failure::said(*taken.failed);
    co_await send(error_message(said.text, said.code, 0, said.retry_after));
    co_return false;
  }
  if (!taken.game) {
    co_await send(error_message(taken.why, "bad_request"));
    co_return false;
  }
  game_ = std::move(taken.game);
  teller_ = std::make_shared<std::function<void(int)>>([this](int count) { tell_watchers(count); });
  game_->tell_watchers = teller_;
  nlohmann::json answer{{"game", game_->id}, {"have", game_->lines}};
  if (game_->seed) answer["seed"] = *game_->seed;
  co_await send(answer);
  witnesses_.held(*game_);  // after the answer: a client reads that first
  co_return true;
}

std::string Witnessed::count(std::size_t bytes) {
  const std::int64_t seconds = (server_clock::steady_ms() - opened_ms_) / 1000;
  ++messages_;
  bytes_ += static_cast<std::int64_t>(bytes);
  if (messages_ > messages_at_once + messages_a_second * seconds || bytes_ > bytes_at_once + bytes_a_second * seconds) {
    return "messages come faster than any game sends them";
  }
  return "";
}

std::string Witnessed::lines(const witness_messages::Lines& message) {
  Game& game = *game_;
  if (message.from > game.lines + 1) return "lines are missing before line " + std::to_string(message.from);
  // Lines the server holds already are sent again after a reconnect.
  std::string_view text = message.lines;
  for (std::int64_t held = game.lines - message.from + 1; held > 0 && !text.empty(); --held) {
    text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
  }
  if (text.empty()) return "";
  const std::int64_t now = server_clock::now_ms();
  const int more = count_lines(text);
  const std::int64_t allowed = lines_at_once + lines_a_second * (now - game.began_ms) / 1000;
  if (game.lines + more > allowed) return "lines come faster than any game writes them";
  if (game.bytes + text.size() > http_limits::most_body) return "the recording is over 1 MiB";
  if (!witnesses_.room_for(text.size())) return "the server holds as many witnessed lines as it can; try again soon";
  const bool catching_up = game.away_ms > 0 && now - game.resumed_ms <= pace::break_ms;
  if (message.level) game.level = message.level;
  if (message.score) game.score = message.score;
  witnesses_.add(game, text, catching_up);
  return "";
}

// The recording and its arrivals: those the store kept, and the last
// seconds' from memory; or, when those do not meet, once every line is
// kept. A failure of the store leaves the game as it is, for its client to
// take up again later.
awaitable<bool> Witnessed::read_back() {
  for (const bool waited : {false, true}) {
    if (waited && !co_await witnesses_.kept(game_)) co_return false;
    std::optional<store::LiveGame> stored;
    auto read = [id = game_->id](store::Store& store) { return store.live(id); };
    try {
      stored = co_await app_.store.run(std::move(read));
    } catch (const failure::StoreFailure& fault) {
      failure::log(failure::Kind::store_unavailable, "witness verdict", fault.what());
      co_return false;
    }
    if (!stored) co_return false;
    stored->chunks.insert(stored->chunks.end(), game_->recent.begin(), game_->recent.end());
    KeptGame kept = witness::read_back(*stored);
    if (kept.lines != game_->lines) continue;
    game_->text = std::move(kept.text);
    game_->arrivals = std::move(kept.arrivals);
    game_->longest_break_ms = std::max(game_->longest_break_ms, stored->longest_break_ms);
    co_return true;
  }
  co_return false;
}

awaitable<void> Witnessed::prove() {
  game_->proving = true;
  if (!co_await read_back()) {
    game_->proving = false;
    const failure::Said said = failure::said(failure::Kind::store_unavailable);
    co_await send(error_message(said.text, said.code, 0, said.retry_after));
    co_return;
  }
  submission::Recording recording;
  recording.client = client_;
  recording.who = game_->player;
  recording.text = std::move(game_->text);
  recording.board_rule = board_rule(*game_);
  recording.with_clock = true;
  recording.route = "witness verdict";
  submission::Outcome outcome = co_await submission::submit(app_, std::move(recording));
  if (std::holds_alternative<submission::Failed>(outcome)) {
    game_->proving = false;  // kept, for a take-up to be proven again
  } else {
    co_await witnesses_.finished(game_);
  }
  co_await send(verdict_message(outcome));
}

awaitable<void> Witnessed::run() {
  holder_ = witnesses_.opened(raw_);
  // A socket that never says hello is closed, pings or not.
  auto said_hello = std::make_shared<bool>(false);
  auto deadline = std::make_shared<boost::asio::steady_timer>(app_.io, hello_deadline);
  deadline->async_wait([said_hello, raw = std::weak_ptr(raw_)](beast::error_code error) {
    if (error || *said_hello) return;
    if (auto stream = raw.lock()) stream->socket().close(error);
  });
  beast::flat_buffer buffer;
  for (;;) {
    beast::error_code error;
    co_await socket_.async_read(buffer, redirect_error(use_awaitable, error));
    if (error) break;
    const std::string text = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    if (const std::string why = count(text.size()); !why.empty()) {
      co_await send(error_message(why, "bad_request"));
      break;
    }
    witness_messages::Message message = witness_messages::parse(text, game_ != nullptr);
    if (const auto* invalid = std::get_if<witness_messages::Invalid>(&message)) {
      co_await send(error_message(invalid->why, "bad_request"));
      break;
    }
    if (const auto* greeting = std::get_if<witness_messages::Hello>(&message)) {
      *said_hello = true;
      deadline->cancel();
      if (!co_await hello(*greeting)) break;
      if (game_->ended) break;  // every line is in: proven below
      continue;
    }
    if (game_->proving) continue;
    if (const std::string why = lines(std::get<witness_messages::Lines>(message)); !why.empty()) {
      co_await send(error_message(why, "bad_request"));
      break;
    }
    if (game_->ended) break;
  }
  if (game_ && game_->ended && !game_->proving && socket_.is_open()) {
    deadline->cancel();
    co_await prove();
    if (game_->proving) {  // proven; otherwise kept for a take-up
      co_await settle();
      beast::error_code ignored;
      co_await socket_.async_close(websocket::close_code::normal, redirect_error(use_awaitable, ignored));
      witnesses_.closed(holder_);
      co_return;
    }
  }
  deadline->cancel();
  if (game_) co_await witnesses_.dropped(game_, holder_);
  witnesses_.closed(holder_);
  co_await settle();
  beast::error_code ignored;
  if (socket_.is_open())
    co_await socket_.async_close(websocket::close_code::normal, redirect_error(use_awaitable, ignored));
}

awaitable<void> refuse(beast::tcp_stream& stream, const http_server::Request& request) {
  http_server::Response refused = http_server::error_answer(
      403, "origin", "witnessed play is at /api/v1/witness, from this server's own page", request.version());
  refused.keep_alive(false);
  refused.prepare_payload();
  beast::error_code ignored;
  co_await http::async_write(stream, refused, redirect_error(use_awaitable, ignored));
  stream.socket().close(ignored);
}

}  // namespace

awaitable<void> serve(Witnesses& witnesses, beast::tcp_stream stream, http_server::Request request,
                      AddressBook::Seat seat) {
  App& app = witnesses.app();
  if (http_server::parse_target(request.target()).path != "/api/v1/witness" ||
      !http_server::same_origin(request, app.options.origin)) {
    co_return co_await refuse(stream, request);
  }
  if (app.draining) co_return;
  // The socket's stream is shared with the book, which may close it (a
  // take-up, the stop); the WebSocket works on it through a reference.
  auto raw = std::make_shared<beast::tcp_stream>(std::move(stream));
  Socket socket(*raw);
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = std::chrono::seconds(60);
  timeout.keep_alive_pings = true;
  socket.set_option(timeout);
  socket.read_message_max(most_message);
  beast::error_code error;
  co_await socket.async_accept(request, redirect_error(use_awaitable, error));
  if (error) co_return;
  Witnessed witnessed(witnesses, raw, socket, seat.key());
  co_await witnessed.run();
}

}  // namespace witness
