#include "screen/witness/witness_client.h"

#include <signal.h>

// clang-format off
#include <utility>  // before asio 1.74's awaitable.hpp, which uses std::exchange without it
// clang-format on

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "screen/status_note.h"
#include "screen/witness/server_url.h"
#include "screen/witness/token_store.h"
#include "screen/witness/verdict_words.h"

namespace witness_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using namespace std::chrono_literals;
using Socket = websocket::stream<beast::tcp_stream>;
using Clock = std::chrono::steady_clock;

constexpr auto connect_limit = 5s;
constexpr auto request_limit = 10s;
// The server closes a socket quiet for 60 s, pinging it at 30 s.
constexpr auto quiet_limit = 75s;
constexpr auto send_gap = 100ms;
// Within the server's 64 KiB a message and its lines at once.
constexpr std::size_t most_bytes = 48u << 10;
constexpr std::size_t most_lines = 1000;
constexpr std::size_t most_answer = 64u << 10;
constexpr auto first_retry = 500ms;
constexpr auto last_retry = 8s;
// What the end waits for the verdict: the server replays the whole game.
constexpr auto verdict_limit = 20s;

// The server will not have the game, for good: the player is told why.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Witness {
  server_url::Server server;
  std::string player;

  // Shared with the game's thread and the end.
  std::mutex lock;
  std::condition_variable settled;
  // Lines handed over, not yet taken, with the moment each came.
  std::vector<std::pair<Clock::time_point, std::string>> incoming;
  bool ended = false;      // the end line is among them
  bool over = false;       // a verdict came, or the game goes unwitnessed
  std::string last_words;  // for standard error at the end
  std::string lost;        // why the connection went, while it is gone

  // The network's thread alone.
  asio::io_context io;
  std::thread thread;
  std::vector<std::string> lines;
  std::vector<Clock::time_point> handed;  // when the game handed each line over
  // Every line goes out this long after the game handed it over: as long
  // as the first connection took. The server takes the moment the game's
  // first reading came as its start, so lines held back while connecting
  // and sent at once would look ahead of its clock; held back alike, the
  // game keeps its pace in the server's eyes.
  std::optional<Clock::duration> delay;
  std::size_t sent = 0;
  std::string token;
  bool token_kept = false;  // found in the player's file, not given this time
  std::string game;
};

// One connection's reader, as its writer sees it.
struct Talk {
  bool verdict_in = false;
  bool reader_done = false;
};

Witness* witness = nullptr;

void set_lost(const std::string& why) {
  std::lock_guard guard(witness->lock);
  witness->lost = why;
}

void conclude(const std::string& words, const std::string& note) {
  status_note::set(note);
  std::lock_guard guard(witness->lock);
  if (witness->over) return;
  witness->over = true;
  witness->last_words = words;
  witness->settled.notify_all();
}

// Takes what the game handed over, as lines.
void take_incoming() {
  std::vector<std::pair<Clock::time_point, std::string>> taken;
  {
    std::lock_guard guard(witness->lock);
    taken.swap(witness->incoming);
  }
  for (const auto& [when, text] : taken) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;  // the recording hands over whole lines only
      witness->lines.push_back(text.substr(at, end - at + 1));
      witness->handed.push_back(when);
      at = end + 1;
    }
  }
}

// Whether line `index` (from 0) is due to go.
bool due(std::size_t index) {
  return index < witness->lines.size() &&
         witness->handed[index] + witness->delay.value_or(Clock::duration(0)) <= Clock::now();
}

std::string system_words(const boost::system::system_error& error) {
  return error.code() == beast::error::timeout ? "no answer" : error.code().message();
}

awaitable<void> connect(beast::tcp_stream& stream) {
  tcp::resolver resolver(co_await asio::this_coro::executor);
  const auto found = co_await resolver.async_resolve(witness->server.host, witness->server.port, use_awaitable);
  stream.expires_after(connect_limit);
  co_await stream.async_connect(found, use_awaitable);
}

// The player's token: kept from before, or asked for now.
awaitable<void> take_token() {
  witness->token = token_store::find(witness->server.url, witness->player);
  witness->token_kept = !witness->token.empty();
  if (witness->token_kept) co_return;
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  co_await connect(stream);
  http::request<http::string_body> request{http::verb::post, "/api/v1/players", 11};
  request.set(http::field::host, witness->server.host_header);
  request.set(http::field::content_type, "application/json");
  request.body() = nlohmann::json{{"name", witness->player}}.dump();
  request.prepare_payload();
  stream.expires_after(request_limit);
  co_await http::async_write(stream, request, use_awaitable);
  beast::flat_buffer buffer;
  http::response<http::string_body> answer;
  co_await http::async_read(stream, buffer, answer, use_awaitable);
  const nlohmann::json body = nlohmann::json::parse(answer.body(), nullptr, false);
  if (answer.result_int() == 409) {
    throw Refused("the name " + witness->player + " is taken at " + witness->server.url +
                  " by someone else: choose another with --player");
  }
  if (answer.result_int() != 201 || !body.is_object() || !body.value("token", nlohmann::json()).is_string()) {
    const std::string why =
        body.is_object() && body.contains("error") ? ": " + verdict_words::field(body, "error") : "";
    throw Refused(witness->server.url + " would not register " + witness->player + " (" +
                  std::to_string(answer.result_int()) + why + ")");
  }
  witness->token = body["token"].get<std::string>();
  const std::string why = token_store::keep(witness->server.url, witness->player, witness->token);
  if (!why.empty()) throw Refused("cannot keep the token from " + witness->server.url + ": " + why);
}

// The server's messages once the game is under way: the verdict, or an error.
awaitable<void> read_answers(std::shared_ptr<Socket> socket, std::shared_ptr<Talk> talk) {
  try {
    for (;;) {
      beast::flat_buffer buffer;
      co_await socket->async_read(buffer, use_awaitable);
      const nlohmann::json message = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (!message.is_object()) continue;
      if (message.contains("verdict") && message["verdict"].is_object()) {
        talk->verdict_in = true;
        const nlohmann::json& verdict = message["verdict"];
        const bool witnessed = verdict_words::field(verdict, "board") == "witnessed";
        conclude(verdict_words::say(witness->server.url, verdict),
                 witnessed ? "Witnessed: rank " + verdict_words::field(verdict, "rank")
                           : "On the recorded board: " + verdict_words::field(verdict, "reason"));
        break;
      }
      if (message.contains("error")) {
        talk->verdict_in = true;
        const std::string line =
            message.contains("line") ? " (line " + verdict_words::field(message, "line") + ")" : "";
        conclude(witness->server.url + " did not rank the game: " + verdict_words::field(message, "error") + line,
                 "Not witnessed: the server refused the game");
        break;
      }
    }
  } catch (const std::exception&) {
    // A lost connection, or an answer that is not one: the writer sees it ends.
  }
  talk->reader_done = true;
}

// Whichever way a connection's turn ends, its socket closes, and with it
// its reader.
struct Closer {
  std::shared_ptr<Socket> socket;
  ~Closer() {
    beast::error_code ignored;
    beast::get_lowest_layer(*socket).socket().close(ignored);
  }
};

// The lines due and not yet sent, as one message within the server's
// limits.
// Returns it with the number of lines sent once it has gone.
std::pair<nlohmann::json, std::size_t> next_message() {
  std::string batch;
  const std::size_t from = witness->sent;
  std::size_t to = from;
  while (due(to) && to - from < most_lines &&
         (batch.empty() || batch.size() + witness->lines[to].size() <= most_bytes)) {
    batch += witness->lines[to++];
  }
  return {nlohmann::json{{"from", from + 1}, {"lines", batch}}, to};
}

// Says hello (taking up the game after a drop), then sends the lines as
// they come until the server answers the end. Returns when it has, or
// throws when the connection is lost.
awaitable<void> stream_game() {
  const auto executor = co_await asio::this_coro::executor;
  auto socket = std::make_shared<Socket>(executor);
  const Closer closer{socket};
  co_await connect(beast::get_lowest_layer(*socket));
  beast::get_lowest_layer(*socket).expires_never();
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = request_limit;
  timeout.idle_timeout = quiet_limit;
  timeout.keep_alive_pings = false;
  socket->set_option(timeout);
  socket->read_message_max(most_answer);
  co_await socket->async_handshake(witness->server.host_header, "/api/v1/witness", use_awaitable);
  nlohmann::json hello{{"token", witness->token}};
  if (!witness->game.empty()) hello["game"] = witness->game;
  socket->text(true);
  co_await socket->async_write(asio::buffer(hello.dump()), use_awaitable);
  beast::flat_buffer buffer;
  co_await socket->async_read(buffer, use_awaitable);
  const nlohmann::json answer = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
  if (!answer.is_object() || !answer.value("game", nlohmann::json()).is_string()) {
    const std::string why = answer.is_object() ? verdict_words::field(answer, "error") : "an answer that is not JSON";
    const std::string kept =
        witness->token_kept ? " (with the token kept in " + token_store::file_for(witness->server.url) + ")" : "";
    throw Refused(witness->server.url + " would not watch the game: " + why + kept);
  }
  witness->game = answer["game"].get<std::string>();
  const nlohmann::json have = answer.value("have", nlohmann::json(0));
  witness->sent = have.is_number_unsigned() ? std::min<std::size_t>(have.get<std::size_t>(), witness->lines.size()) : 0;
  take_incoming();
  if (!witness->delay) {
    witness->delay = witness->handed.empty() ? Clock::duration(0) : Clock::now() - witness->handed.front();
  }
  set_lost("");
  status_note::set("Witnessed by " + witness->server.url + " as " + witness->player);
  auto talk = std::make_shared<Talk>();
  asio::co_spawn(executor, read_answers(socket, talk), asio::detached);
  asio::steady_timer pause(executor);
  while (!talk->reader_done) {
    take_incoming();
    if (due(witness->sent)) {
      const auto [message, sent] = next_message();
      co_await socket->async_write(asio::buffer(message.dump()), use_awaitable);
      witness->sent = sent;
      continue;
    }
    pause.expires_after(send_gap);
    co_await pause.async_wait(use_awaitable);
  }
  if (!talk->verdict_in) throw std::runtime_error("the connection closed");
}

awaitable<void> pause_for(std::chrono::steady_clock::duration wait) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(wait);
  co_await timer.async_wait(use_awaitable);
}

// The whole of it: the token, the game, and a game taken up again after
// each drop, waiting longer each time.
awaitable<void> witness_game() {
  const std::string& url = witness->server.url;
  auto retry = std::chrono::steady_clock::duration(first_retry);
  for (;;) {
    std::string why;
    try {
      if (witness->token.empty()) co_await take_token();
      co_await stream_game();
      co_return;
    } catch (const Refused& refused) {
      conclude(refused.what() + std::string("; the game played unwitnessed"),
               "Not witnessed: " + std::string(refused.what()));
      co_return;
    } catch (const boost::system::system_error& error) {
      why = system_words(error);
    } catch (const std::exception& error) {
      why = error.what();
    }
    if (witness->game.empty()) {
      conclude("the server at " + url + " cannot be reached (" + why + "); the game played unwitnessed",
               "Not witnessed: cannot reach " + url + " (" + why + ")");
      co_return;
    }
    set_lost(why);
    status_note::set("Lost " + url + " (" + why + "): trying again, the game plays on");
    co_await pause_for(retry);
    retry = std::min<std::chrono::steady_clock::duration>(retry * 2, last_retry);
  }
}

// The network's thread leaves the signals to the main thread.
void keep_signals_away() {
  sigset_t signals;
  sigfillset(&signals);
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&signals, own);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

std::string prepare(const std::string& url, const std::string& player) {
  server_url::Server server;
  const std::string why = server_url::parse(url, server);
  if (!why.empty()) return "--witness: " + why;
  witness = new Witness;  // never destroyed: its thread may outlive the game's
  witness->server = server;
  witness->player = player;
  return "";
}

bool active() { return witness != nullptr; }

void begin() {
  if (!witness || witness->thread.joinable()) return;
  status_note::set("Witnessing: reaching " + witness->server.url);
  asio::co_spawn(witness->io, witness_game(), asio::detached);
  witness->thread = std::thread([] {
    keep_signals_away();
    witness->io.run();
  });
}

void lines(const std::string& text) {
  if (!witness) return;
  std::lock_guard guard(witness->lock);
  if (witness->over) return;
  witness->incoming.emplace_back(Clock::now(), text);
  if (text.find("\nend ") != std::string::npos || text.rfind("end ", 0) == 0) witness->ended = true;
}

std::string finish() {
  if (!witness || !witness->thread.joinable()) return "";
  std::unique_lock guard(witness->lock);
  if (witness->ended && !witness->over) status_note::set("Waiting for the verdict of " + witness->server.url);
  const bool answered =
      witness->settled.wait_for(guard, witness->ended ? verdict_limit : 0s, [] { return witness->over; });
  std::string words = witness->last_words;
  if (!answered && !witness->lost.empty()) {
    words = "the server at " + witness->server.url + " was lost in play (" + witness->lost +
            ") and not found again: the game was not witnessed to its end";
  } else if (!answered) {
    words = witness->ended ? witness->server.url + " gave no verdict in time; the game may still be ranked there"
                           : "the game ended before its end reached " + witness->server.url;
  }
  guard.unlock();
  witness->io.stop();
  witness->thread.join();
  return words;
}

}  // namespace witness_client
