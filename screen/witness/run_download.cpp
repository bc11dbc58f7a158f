/*
 * Turns the address of one run on a server into the text of its recording, through a single
 * blocking HTTP GET. fetch hands the address to split, which checks it and yields the server and
 * the path to ask for; only then is a connection made. Failures come back as words for the player,
 * with the empty string meaning success, so callers test the returned string and not the text.
 */
#include "screen/witness/run_download.h"

// clang-format off
#include <utility>  // before asio 1.74's awaitable.hpp, which uses std::exchange without it
// clang-format on

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <string_view>

#include "screen/witness/server_url.h"

namespace run_download {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto time_limit = std::chrono::seconds(10);

// The server and the run's recording on it, from either address.
std::string split(const std::string& url, server_url::Server& server, std::string& target) {
  const std::size_t path = url.find('/', url.find("//") + 2);
  if (path == std::string::npos) return "it names no run (http://HOST:PORT/runs/ID)";
  const std::string why = server_url::parse(url.substr(0, path), server);
  if (!why.empty()) return why;
  std::string_view rest = std::string_view(url).substr(path);
  constexpr std::string_view page = "/runs/";
  constexpr std::string_view api = "/api/v1/runs/";
  constexpr std::string_view recording = "/recording";
  if (rest.starts_with(api) && rest.ends_with(recording)) {
    // In /api/v1/runs/recording the two patterns share a slash, so the count wraps round and the
    // piece left is "recording", which the digit check below refuses.
    rest = rest.substr(api.size(), rest.size() - api.size() - recording.size());
  } else if (rest.starts_with(page)) {
    rest.remove_prefix(page.size());
  } else {
    return "it is not a run's address (http://HOST:PORT/runs/ID)";
  }
  // Eighteen digits fit a signed 64-bit number. Allowing digits alone also keeps queries, further
  // slashes and line breaks out of the request's target.
  if (rest.empty() || rest.size() > 18 || rest.find_first_not_of("0123456789") != std::string_view::npos) {
    return "it names no run by its number";
  }
  target = std::string(api) + std::string(rest) + std::string(recording);
  return "";
}

}  // namespace

bool is_url(const std::string& text) {
  return text.starts_with("http://") || text.starts_with("https://") || text.starts_with("ws://");
}

// Writes `text` only after a 200 answer; on every returned error it keeps what it held. Redirects
// are not followed but reported by their status number.
std::string fetch(const std::string& url, std::size_t most_bytes, std::string& text) {
  if (url.starts_with("https://")) {
    return "this build has no TLS (put a local proxy in front of an https:// server)";
  }
  server_url::Server server;
  std::string target;
  if (const std::string why = split(url, server, target); !why.empty()) return why;
  try {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(time_limit);
    stream.connect(tcp::resolver(io).resolve(server.host, server.port));
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, server.host_header);
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A longer body makes the read below throw, so it is reported from the catch like a failed
    // connection.
    parser.body_limit(most_bytes);
    http::read(stream, buffer, parser);
    const auto& answer = parser.get();
    if (answer.result() == http::status::not_found) return server.url + " has no such run";
    if (answer.result() != http::status::ok) {
      return server.url + target + " answered " + std::to_string(answer.result_int());
    }
    text = answer.body();
    return "";
  } catch (const boost::system::system_error& error) {
    return error.code() == beast::error::timeout ? std::string("no answer from ") + server.url
                                                 : server.url + ": " + error.code().message();
  }
}

}  // namespace run_download
