// Where a witnessed game is streamed: the server's URL as --witness takes it.
#pragma once

#include <string>

namespace server_url {

struct Server {
  std::string host;  // a name or an address, IPv6 without its brackets
  std::string port;
  std::string url;          // http://HOST:PORT, as the player is told
  std::string host_header;  // HOST:PORT, as the server is told
};

// http://HOST[:PORT][/] or ws://...; "" or why not.
std::string parse(const std::string& text, Server& server);

}  // namespace server_url
