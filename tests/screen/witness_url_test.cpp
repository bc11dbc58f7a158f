// The server's URL as --witness takes it: what reaches the socket and
// what the player is told.
#include <gtest/gtest.h>

#include <string>

#include "screen/witness/server_url.h"

namespace {

struct UrlCase {
  const char* text;
  const char* host;  // "" where it is refused
  const char* port;
  const char* url;          // as the player is told
  const char* host_header;  // as the server is told
};

TEST(WitnessUrl, ReadsHostAndPortOrSaysWhyNot) {
  const UrlCase cases[] = {
      {"http://127.0.0.1:8080", "127.0.0.1", "8080", "http://127.0.0.1:8080", "127.0.0.1:8080"},
      {"ws://scores.example:9000/", "scores.example", "9000", "http://scores.example:9000", "scores.example:9000"},
      {"http://scores.example", "scores.example", "80", "http://scores.example:80", "scores.example:80"},
      {"http://[::1]:8080", "::1", "8080", "http://[::1]:8080", "[::1]:8080"},
      {"http://[::1", "", "", "", ""},
      {"http://h:0", "", "", "", ""},
      {"http://h:65536", "", "", "", ""},
      {"http://h:80x", "", "", "", ""},
      {"http://:8080", "", "", "", ""},
      {"http://h:8080/api/v1/witness", "", "", "", ""},
      {"http://user@h:8080", "", "", "", ""},
      {"ftp://h:21", "", "", "", ""},
  };
  for (const UrlCase& c : cases) {
    server_url::Server server;
    const std::string why = server_url::parse(c.text, server);
    if (*c.host == '\0') {
      EXPECT_NE(why, "") << c.text;
      continue;
    }
    EXPECT_EQ(why, "") << c.text;
    EXPECT_EQ(server.host, c.host) << c.text;
    EXPECT_EQ(server.port, c.port) << c.text;
    EXPECT_EQ(server.url, c.url) << c.text;
    EXPECT_EQ(server.host_header, c.host_header) << c.text;
  }
}

}  // namespace
