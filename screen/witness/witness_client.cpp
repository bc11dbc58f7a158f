#include "screen/witness/witness_client.h"

#include <signal.h>
#include <unistd.h>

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
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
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
// What the start waits for the server to open the game: past it, the game
// plays unwitnessed rather than keep the player waiting.
constexpr auto open_limit = 5s;
// A key, as a file or standard input holds it.
constexpr std::size_t most_key_bytes = 64u << 10;

// The server will not have the game, for good: the player is told why.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The board cannot take games now (503: its store failed, or it is busy):
// the key stays kept and the game plays unwitnessed.
struct Unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Witness {
  server_url::Server server;
  std::string player;     // --player, or whose the key is once the server says
  std::string given_key;  // --key's, read before the game; "" for the kept one
  std::optional<std::int64_t> day;

  // Shared with the game's thread and the end.
  std::mutex lock;
  std::condition_variable settled;
  // Lines handed over, not yet taken, with the moment each came.
  std::vector<std::pair<Clock::time_point, std::string>> incoming;
  bool ended = false;      // the end line is among them
  bool over = false;       // a verdict came, or the game goes unwitnessed
  std::string last_words;  // for standard error at the end
  std::string lost;        // why the connection went, while it is gone
  bool opened = false;     // the server has the game (or it goes unwitnessed)
  std::optional<std::int64_t> seed;
  std::string key_words;                  // where the key is kept, said at the start and the end
  std::optional<nlohmann::json> verdict;  // as the server gave it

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

void set_state(status_note::Witness state) { status_note::set_witness(state); }

void conclude(const std::string& words, const std::string& note, bool witnessed = false) {
  status_note::set(note);
  if (!witnessed) set_state(status_note::Witness::lost);
  std::lock_guard guard(witness->lock);
  witness->opened = true;
  if (witness->over) return;
  witness->over = true;
  witness->last_words = words;
  witness->settled.notify_all();
}

std::string code_of(const nlohmann::json& body) {
  return body.is_object() && body.contains("code") ? verdict_words::field(body, "code") : "";
}

// A 503's words: the board cannot take the game now.
[[noreturn]] void unavailable(const nlohmann::json& body) {
  const std::string code = code_of(body);
  throw Unavailable("the board at " + witness->server.url + " is unavailable (" + (code.empty() ? "503" : code) +
                    "); try again later");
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

// One request to the server and its answer, its body as JSON (null when
// it is not).
struct Answer {
  unsigned status = 0;
  nlohmann::json body;
};

awaitable<Answer> ask(http::verb verb, std::string target, std::string body, std::string key) {
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  co_await connect(stream);
  http::request<http::string_body> request{verb, target, 11};
  request.set(http::field::host, witness->server.host_header);
  if (!key.empty()) request.set(http::field::authorization, "Bearer " + key);
  if (!body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = body;
  request.prepare_payload();
  stream.expires_after(request_limit);
  co_await http::async_write(stream, request, use_awaitable);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(most_answer);
  co_await http::async_read(stream, buffer, parser, use_awaitable);
  const auto& answer = parser.get();
  co_return Answer{answer.result_int(), nlohmann::json::parse(answer.body(), nullptr, false)};
}

std::string error_words(unsigned status, const nlohmann::json& body) {
  const std::string why = body.is_object() && body.contains("error") ? ": " + verdict_words::field(body, "error") : "";
  return std::to_string(status) + why;
}

// Keeps the key as `player`'s and says where, once.
void keep_key(const std::string& words) {
  const std::string why = token_store::keep(witness->server.url, witness->player, witness->token);
  if (!why.empty()) throw Refused("cannot keep the key from " + witness->server.url + ": " + why);
  std::lock_guard guard(witness->lock);
  witness->key_words = words;
}

// --key's key: whose it is, as the server says, kept as theirs.
awaitable<void> check_given_key() {
  const Answer answer = co_await ask(http::verb::get, "/api/v1/me", "", witness->given_key);
  const unsigned status = answer.status;
  const nlohmann::json& body = answer.body;
  if (status == 503) unavailable(body);
  if (status == 401 && code_of(body) == "unknown_token") {
    throw Refused(witness->server.url + " never gave that key (unknown_token): check the file --key reads");
  }
  if (status != 200 || !body.is_object() || !body.value("name", nlohmann::json()).is_string()) {
    throw Refused(witness->server.url + " would not check the key (" + error_words(status, body) + ")");
  }
  const std::string name = body["name"].get<std::string>();
  if (!witness->player.empty() && name != witness->player) {
    throw Refused("that key is " + name + "'s at " + witness->server.url + ", not " + witness->player +
                  "'s: leave out --player, or give " + witness->player + "'s key");
  }
  witness->player = name;
  witness->token = witness->given_key;
  const bool known = token_store::find(witness->server.url, name) == witness->token;
  keep_key(known ? "" : "the key for " + name + " is kept in " + token_store::file_for(witness->server.url));
}

// A name of its own for the player, the first time: its key is the only
// proof of it, so the player is told where it is kept.
awaitable<void> take_name() {
  std::string request = nlohmann::json{{"name", witness->player}}.dump();
  const Answer answer = co_await ask(http::verb::post, "/api/v1/players", std::move(request), "");
  const unsigned status = answer.status;
  const nlohmann::json& body = answer.body;
  if (status == 409) {
    throw Refused("the name " + witness->player + " is taken at " + witness->server.url +
                  " by someone else: choose another with --player, or give its key with --key");
  }
  if (status == 503) unavailable(body);
  if (status != 201 || !body.is_object() || !body.value("token", nlohmann::json()).is_string()) {
    throw Refused(witness->server.url + " would not register " + witness->player + " (" + error_words(status, body) +
                  ")");
  }
  witness->token = body["token"].get<std::string>();
  const std::string file = token_store::file_for(witness->server.url);
  keep_key("your key for " + witness->player + " at " + witness->server.url + " is kept in " + file +
           "; it is the only proof of the name: a lost key cannot be replaced. To play as " + witness->player +
           " on another device, copy that file there and give it with --key FILE");
}

// The player's key: given with --key, kept from before, or asked for now.
awaitable<void> take_token() {
  if (!witness->given_key.empty()) co_return co_await check_given_key();
  witness->token = token_store::find(witness->server.url, witness->player);
  witness->token_kept = !witness->token.empty();
  if (!witness->token_kept) co_await take_name();
}

// The hello's answer is an error: a key the server never gave is
// forgotten, a board that cannot take games keeps it, anything else is
// said as the server put it.
void refuse_hello(const nlohmann::json& answer) {
  const std::string code = code_of(answer);
  if (code == "store_unavailable" || code == "busy") unavailable(answer);
  const std::string why = answer.is_object() ? verdict_words::field(answer, "error") : "an answer that is not JSON";
  if (code == "unknown_token") {
    token_store::forget(witness->server.url, witness->player);
    throw Refused(witness->server.url + " never gave the key kept for " + witness->player +
                  " (unknown_token), so it is forgotten; play again to take the name anew, or give its key with "
                  "--key");
  }
  const std::string kept =
      witness->token_kept ? " (with the key kept in " + token_store::file_for(witness->server.url) + ")" : "";
  throw Refused(witness->server.url + " would not watch the game: " + why + kept);
}

// The server's messages once the game is under way: the verdict, or an error.
awaitable<void> read_answers(std::shared_ptr<Socket> socket, std::shared_ptr<Talk> talk) {
  try {
    for (;;) {
      beast::flat_buffer buffer;
      co_await socket->async_read(buffer, use_awaitable);
      const nlohmann::json message = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (!message.is_object()) continue;
      if (const auto watchers = message.find("watchers"); watchers != message.end() && watchers->is_number_integer()) {
        status_note::set_watchers(static_cast<int>(std::clamp<std::int64_t>(watchers->get<std::int64_t>(), 0, 999999)));
        continue;
      }
      if (message.contains("verdict") && message["verdict"].is_object()) {
        talk->verdict_in = true;
        const nlohmann::json& verdict = message["verdict"];
        {
          std::lock_guard guard(witness->lock);
          witness->verdict = verdict;
        }
        const bool witnessed = verdict_words::field(verdict, "board") == "witnessed";
        conclude(verdict_words::say(witness->server.url, verdict),
                 witnessed ? "Witnessed: " + verdict_words::rank(verdict)
                           : "On the recorded board: " + verdict_words::field(verdict, "reason"),
                 true);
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
  websocket::response_type upgrade;
  try {
    co_await socket->async_handshake(upgrade, witness->server.host_header, "/api/v1/witness", use_awaitable);
  } catch (const boost::system::system_error&) {
    // A board that cannot take games may say so before the socket opens.
    if (upgrade.result_int() == 503) unavailable(nlohmann::json::parse(upgrade.body(), nullptr, false));
    throw;
  }
  nlohmann::json hello{{"token", witness->token}};
  if (!witness->game.empty()) {
    hello["game"] = witness->game;
  } else if (witness->day) {
    hello["daily"] = *witness->day;
  }
  socket->text(true);
  co_await socket->async_write(asio::buffer(hello.dump()), use_awaitable);
  beast::flat_buffer buffer;
  co_await socket->async_read(buffer, use_awaitable);
  const nlohmann::json answer = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
  if (!answer.is_object() || !answer.value("game", nlohmann::json()).is_string()) refuse_hello(answer);
  const bool new_game = witness->game.empty();
  witness->game = answer["game"].get<std::string>();
  if (new_game) {
    const nlohmann::json seed = answer.value("seed", nlohmann::json());
    std::lock_guard guard(witness->lock);
    if (!witness->day && seed.is_number_unsigned() && seed.get<std::uint64_t>() <= (std::uint64_t{1} << 53) - 1) {
      witness->seed = seed.get<std::int64_t>();
    }
    witness->opened = true;
    witness->settled.notify_all();
  }
  const nlohmann::json have = answer.value("have", nlohmann::json(0));
  witness->sent = have.is_number_unsigned() ? std::min<std::size_t>(have.get<std::size_t>(), witness->lines.size()) : 0;
  take_incoming();
  if (!witness->delay) {
    witness->delay = witness->handed.empty() ? Clock::duration(0) : Clock::now() - witness->handed.front();
  }
  set_lost("");
  status_note::set("Witnessed by " + witness->server.url + " as " + witness->player);
  set_state(status_note::Witness::witnessed);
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
    } catch (const Unavailable& busy) {
      conclude(busy.what() + std::string(": the game played unwitnessed, the key is kept"),
               "Not witnessed: the board is unavailable");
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
    set_state(status_note::Witness::lost);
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

// --key's FILE, or standard input for "-": the bare key, or a file of
// kept keys (as another device keeps them) holding the player's, or its
// only one.
std::string read_key(const std::string& source, const std::string& player, std::string& key) {
  if (source == "-" && isatty(STDIN_FILENO) == 1) {
    return "--key -: standard input is a terminal; pipe the key in (--key - <FILE), or give --key FILE";
  }
  std::FILE* file = source == "-" ? stdin : std::fopen(source.c_str(), "rb");
  if (file == nullptr) return "--key " + source + ": " + std::strerror(errno);
  std::string text(most_key_bytes + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  if (file != stdin) std::fclose(file);
  if (text.size() > most_key_bytes) return "--key " + source + ": too long for a key";
  const nlohmann::json kept = nlohmann::json::parse(text, nullptr, false);
  if (kept.is_object()) {
    const nlohmann::json players = kept.value("players", nlohmann::json::object());
    if (!player.empty() && players.contains(player) && players[player].is_string()) {
      key = players[player].get<std::string>();
    } else if (player.empty() && players.is_object() && players.size() == 1 && players.begin()->is_string()) {
      key = players.begin()->get<std::string>();
    }
    if (key.empty()) return "--key " + source + ": no key for " + (player.empty() ? "one player" : player) + " in it";
    return "";
  }
  const std::size_t from = text.find_first_not_of(" \t\r\n");
  const std::size_t to = text.find_last_not_of(" \t\r\n");
  if (from != std::string::npos) key = text.substr(from, to - from + 1);
  if (key.empty() || key.find_first_of(" \t\r\n") != std::string::npos) {
    return "--key " + source + ": not a key (one word, as the server gave it)";
  }
  return "";
}

}  // namespace

std::string prepare(const std::string& url, const std::string& player, const std::string& key) {
  server_url::Server server;
  const std::string why = server_url::parse(url, server);
  if (!why.empty()) return "--witness: " + why;
  std::string given;
  if (!key.empty()) {
    const std::string unread = read_key(key, player, given);
    if (!unread.empty()) return unread;
  }
  witness = new Witness;  // never destroyed: its thread may outlive the game's
  witness->server = server;
  witness->player = player;
  witness->given_key = given;
  return "";
}

bool active() {
  if (!witness) return false;
  std::lock_guard guard(witness->lock);
  return !witness->over;
}

std::optional<std::int64_t> open(std::optional<std::int64_t> day) {
  if (!witness || witness->thread.joinable()) return std::nullopt;
  witness->day = day;
  status_note::set("Witnessing: reaching " + witness->server.url);
  std::fprintf(stderr, "gulpquest: opening the game with %s\n", witness->server.url.c_str());
  asio::co_spawn(witness->io, witness_game(), asio::detached);
  witness->thread = std::thread([] {
    keep_signals_away();
    witness->io.run();
  });
  std::unique_lock guard(witness->lock);
  const bool opened = witness->settled.wait_for(guard, open_limit, [] { return witness->opened; });
  if (!witness->key_words.empty()) std::fprintf(stderr, "gulpquest: %s\n", witness->key_words.c_str());
  if (opened) return witness->seed;
  guard.unlock();
  conclude("the server at " + witness->server.url + " did not open the game within " +
               std::to_string(std::chrono::seconds(open_limit).count()) + " s; the game played unwitnessed",
           "Not witnessed: no answer from " + witness->server.url);
  witness->io.stop();
  witness->thread.join();
  return std::nullopt;
}

void lines(const std::string& text) {
  if (!witness) return;
  std::lock_guard guard(witness->lock);
  if (witness->over) return;
  witness->incoming.emplace_back(Clock::now(), text);
  if (text.find("\nend ") != std::string::npos || text.rfind("end ", 0) == 0) witness->ended = true;
}

Ending finish() {
  if (!witness) return {};
  std::unique_lock guard(witness->lock);
  if (witness->ended && !witness->over) status_note::set("Waiting for the verdict of " + witness->server.url);
  const bool answered =
      witness->thread.joinable()
          ? witness->settled.wait_for(guard, witness->ended ? verdict_limit : 0s, [] { return witness->over; })
          : witness->over;
  Ending ending;
  ending.words = witness->last_words;
  if (!answered && !witness->lost.empty()) {
    ending.words = "the server at " + witness->server.url + " was lost in play (" + witness->lost +
                   ") and not found again: the game was not witnessed to its end";
  } else if (!answered) {
    ending.words = witness->ended ? witness->server.url + " gave no verdict in time; the game may still be ranked there"
                                  : "the game ended before its end reached " + witness->server.url;
  }
  ending.screen = witness->verdict ? verdict_words::screen(witness->server.url, *witness->verdict)
                                   : verdict_words::unranked_screen(ending.words);
  if (!witness->key_words.empty()) ending.words += "\ngulpquest: " + witness->key_words;
  guard.unlock();
  if (witness->thread.joinable()) {
    witness->io.stop();
    witness->thread.join();
  }
  return ending;
}

}  // namespace witness_client
