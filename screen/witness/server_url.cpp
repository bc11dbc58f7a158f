#include "screen/witness/server_url.h"

#include <string_view>

namespace server_url {
namespace {

bool all_digits(std::string_view text) {
  // At most five digits, so std::stoi in parse() cannot overflow; the range is checked there.
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string parse(const std::string& text, Server& server) {
  std::string_view rest = text;
  if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("ws://")) {
    rest.remove_prefix(5);
  } else {
    return text + " is not an http:// or ws:// URL";
  }
  if (rest.ends_with("/")) rest.remove_suffix(1);
  if (rest.empty() || rest.find_first_of("/?#@ ") != std::string_view::npos) {
    return text + " is not http://HOST:PORT";
  }
  std::string_view host = rest;
  std::string_view port = "80";
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return text + " has an IPv6 address without its ]";
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return text + " is not http://HOST:PORT";
      port = after.substr(1);
    }
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) return text + " names no host";
  if (!all_digits(port) || std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535) {
    return text + " has no port from 1 to 65535";
  }
  // Filled only after the checks, so a refused URL leaves the caller's struct as it was.
  server.host = host;
  server.port = port;
  // An IPv6 host gets its brackets back to keep its colons apart from the port's: [::1]:8080.
  const std::string shown_host = host.find(':') != std::string_view::npos ? "[" + server.host + "]" : server.host;
  server.host_header = shown_host + ":" + server.port;
  server.url = "http://" + server.host_header;
  return "";
}

}  // namespace server_url
