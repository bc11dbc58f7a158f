#include "server/witness/witness_socket.h"

#include <sodium.h>

#include <chrono>

#include "server/app.h"
#include "server/http/limits.h"
#include "server/submission.h"

namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

constexpr std::size_t most_message = 64u << 10;
// A game writes a few dozen lines a second at most; a catch-up after a
// reconnect sends what it held at once.
constexpr int lines_at_once = 2000;
constexpr int lines_a_second = 100;

int count_lines(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

// A seed no player can know before the game says hello: 2^32 to 2^53, so
// it is never a day's number and a page's script holds it exactly.
std::int64_t fresh_seed() {
  std::int64_t seed = 0;
  randombytes_buf(&seed, sizeof seed);
  return (seed & ((std::int64_t{1} << 53) - 1)) | (std::int64_t{1} << 32);
}

bool ends_game(const std::string& text) {
  const std::size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  const std::string final_line = text.substr(last == std::string::npos ? 0 : last + 1);
  return final_line.rfind("end ", 0) == 0;
}

}  // namespace

WitnessSocket::WitnessSocket(beast::tcp_stream&& stream, GameBook& games, std::string address)
    : socket_(std::move(stream)), games_(games), address_(std::move(address)) {}

void WitnessSocket::start(http_server::Request&& request) {
  // A ping when the socket has been quiet for half the idle time: one
  // every 30 s at most, and none while lines come.
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = std::chrono::seconds(60);
  timeout.keep_alive_pings = true;
  socket_.set_option(timeout);
  socket_.read_message_max(most_message);
  socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
    if (!error) self->read();
  });
}

void WitnessSocket::close() {
  if (ended_) return;
  ended_ = true;
  socket_.async_close(websocket::close_code::going_away, [self = shared_from_this()](beast::error_code) {});
}

void WitnessSocket::read() {
  socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) {
      self->ended_ = true;
      if (self->game_) self->games_.dropped(self->game_, self.get());
      return;
    }
    self->on_message();
  });
}

void WitnessSocket::on_message() {
  const std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return fail("a message that is not a JSON object");
  if (!game_) return hello(message);
  lines(message);
  if (!closing_ && !ended_) read();
}

void WitnessSocket::hello(const nlohmann::json& message) {
  if (!message.contains("token") || !message["token"].is_string()) return fail("the first message holds the token");
  std::string game_id;
  if (message.contains("game") && message["game"].is_string()) game_id = message["game"].get<std::string>();
  std::optional<std::int64_t> daily;
  if (message.contains("daily") && message["daily"].is_number_integer()) daily = message["daily"].get<std::int64_t>();
  App& app = games_.app();
  submission::player(app, message["token"].get<std::string>(),
                     [self = shared_from_this(), game_id, daily,
                      token = message["token"].get<std::string>()](submission::Whose whose) {
                       if (self->ended_) return;
                       if (whose.store_failed)
                         return self->fail("the scores cannot be kept right now", 0, "store_unavailable");
                       if (!whose.player)
                         return self->fail("the token is not one this server gave", 0, "unknown_token");
                       std::string why;
                       const bool fresh = game_id.empty();
                       self->game_ = self->games_.take_up(whose.player->id, game_id, self, why);
                       if (!self->game_) return self->fail(why);
                       self->game_->token = token;
                       nlohmann::json answer{{"game", self->game_->id}, {"have", self->game_->lines}};
                       if (fresh) {
                         self->game_->daily = daily;
                         if (!daily) self->game_->seed = fresh_seed();
                       }
                       if (self->game_->seed) answer["seed"] = *self->game_->seed;
                       self->send(answer);
                       self->read();
                     });
}

void WitnessSocket::lines(const nlohmann::json& message) {
  WitnessedGame& game = *game_;
  if (game.judging) return;
  if (!message.contains("from") || !message["from"].is_number_integer() || !message.contains("lines") ||
      !message["lines"].is_string()) {
    return fail("a message of lines holds \"from\" and \"lines\"");
  }
  const std::int64_t from = message["from"].get<std::int64_t>();
  std::string text = message["lines"].get<std::string>();
  if (text.empty() || text.back() != '\n') return fail("lines are sent whole, each with its line end");
  if (from < 1 || from > game.lines + 1) return fail("lines are missing before line " + std::to_string(from));
  // Lines the server holds already are sent again after a reconnect.
  std::size_t skip = 0;
  for (std::int64_t held = game.lines - from + 1; held > 0; --held) {
    skip = text.find('\n', skip);
    if (skip == std::string::npos) return;
    ++skip;
  }
  text.erase(0, skip);
  if (text.empty()) return;
  const std::int64_t now = steady_ms();
  const int more = count_lines(text);
  const std::int64_t allowed = lines_at_once + lines_a_second * (now - game.began_ms) / 1000;
  if (game.lines + more > allowed) return fail("lines come faster than any game writes them");
  if (game.text.size() + text.size() > http_limits::most_body) return fail("the recording is over 1 MiB");
  game.text += text;
  game.lines += more;
  game.arrivals.push_back(pace::Arrival{game.lines, now, game.catching_up && now - game.resumed_ms <= pace::break_ms});
  if (ends_game(game.text)) judge();
}

void WitnessSocket::judge() {
  game_->judging = true;
  closing_ = true;
  const std::vector<pace::Arrival> arrivals = game_->arrivals;
  const std::int64_t longest_break = game_->longest_break_ms;
  submission::Judge pace_judge = [arrivals, longest_break](const verdict::Verdict& verdict, store::NewRun& run) {
    const std::string reason = pace::judge(verdict.clock, arrivals, longest_break);
    run.board = reason.empty() ? "witnessed" : "recorded";
    run.note = reason;
  };
  submission::recording(
      games_.app(), address_, game_->token, game_->text,
      [self = shared_from_this()](submission::Answer answer) {
        self->game_->judging = false;
        if (answer.status == 201) {
          nlohmann::json verdict = answer.body;
          verdict["ranked"] = !verdict["rank"].is_null();
          if (!verdict["ranked"].get<bool>() && !verdict.contains("reason")) {
            verdict["reason"] = "only a player's first daily game of the day is ranked";
          }
          verdict["url"] = "/runs/" + std::to_string(verdict.value("id", std::int64_t{0}));
          self->send({{"verdict", verdict}});
        } else {
          nlohmann::json refusal{{"error", answer.body.value("error", std::string("refused"))},
                                 {"code", answer.body.value("code", std::string("refused"))}};
          if (answer.body.contains("line")) refusal["line"] = answer.body["line"];
          if (answer.body.contains("retry_after")) refusal["retry_after"] = answer.body["retry_after"];
          self->send(refusal);
        }
        self->games_.finished(self->game_);
      },
      pace_judge, true);
}

void WitnessSocket::send(const nlohmann::json& message) {
  outbox_.push_back(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!writing_) write_next();
}

void WitnessSocket::write_next() {
  if (outbox_.empty()) {
    writing_ = false;
    if (closing_ && !(game_ && game_->judging)) close();
    return;
  }
  writing_ = true;
  socket_.text(true);
  socket_.async_write(boost::asio::buffer(outbox_.front()),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        self->outbox_.pop_front();
                        if (error) {
                          self->ended_ = true;
                          return;
                        }
                        self->write_next();
                      });
}

void WitnessSocket::fail(const std::string& why, int line, const char* code) {
  nlohmann::json refusal{{"error", why}, {"code", code}};
  if (line > 0) refusal["line"] = line;
  closing_ = true;
  send(refusal);
}
