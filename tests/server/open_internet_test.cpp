// The server as the open internet meets it: HTTP as its standard says,
// other sites' pages turned away, sockets that never say hello, a client
// that holds every descriptor it can, and a store that fails under it.
// The real program on loopback, over SQLite and a PostgreSQL of the test's
// own that it stops and starts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/http_client.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

using test_support::Reply;
using test_support::request;
using test_support::ServerProcess;

std::string temporary_folder() {
  char pattern[] = "/tmp/gq-open.XXXXXX";
  return mkdtemp(pattern);
}

// A plain socket from a loopback address of the test's choosing.
int connect_from(const char* from, unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What comes back on a socket until the server closes it or `wait` passes.
std::string read_all(int fd, std::chrono::milliseconds wait) {
  timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

std::string raw(unsigned short port, const std::string& text) {
  const int fd = connect_from("127.0.0.1", port);
  send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  const std::string answer = read_all(fd, std::chrono::milliseconds(2000));
  close(fd);
  return answer;
}

// True when the server closed the socket (rather than the wait running out).
bool closed_within(int fd, std::chrono::seconds wait) {
  const auto start = std::chrono::steady_clock::now();
  read_all(fd, wait);
  return std::chrono::steady_clock::now() - start < wait;
}

struct HttpCase {
  const char* what;
  std::string request;  // whole, as sent
  const char* status;   // the status line's start
  const char* holds;    // a text the answer holds; "" for none
  const char* lacks;    // a text it must not hold; "" for none
};

TEST(OpenInternet, AnswersAsHttpSays) {
  const std::string dir = temporary_folder();
  ServerProcess server("sqlite:" + dir + "/scores.sqlite");
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  const std::string name = R"({"name":"pelto"})";
  const std::string length = "Content-Length: " + std::to_string(name.size()) + "\r\n";
  const HttpCase cases[] = {
      {"HEAD answers the header alone, with the length GET would have", "HEAD /scores HTTP/1.1\r\n" + host + "\r\n",
       "HTTP/1.1 200", "Content-Length: ", "<table"},
      {"a method the server knows nothing of", "FOO /scores HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 501", "", ""},
      {"a method the address does not take", "DELETE /scores HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405",
       "Allow: GET, HEAD", ""},
      {"GET of a route that only takes POST", "GET /api/v1/runs HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405",
       "Allow: POST", ""},
      {"a body framed two ways",
       "POST /api/v1/players HTTP/1.1\r\n" + host + json +
           "Transfer-Encoding: chunked, identity\r\n\r\n10\r\n{\"name\":\"pelto\"}\r\n0\r\n\r\n",
       "HTTP/1.1 400", "", ""},
      {"another site's page taking a name",
       "POST /api/v1/players HTTP/1.1\r\n" + host + "Origin: http://elsewhere.example\r\nContent-Type: text/plain\r\n" +
           length + "\r\n" + name,
       "HTTP/1.1 403", "", "token"},
      {"another site's form",
       "POST /scores/players HTTP/1.1\r\n" + host +
           "Sec-Fetch-Site: cross-site\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 10\r\n\r\nname=pelto",
       "HTTP/1.1 403", "", ""},
      {"the board refuses to be framed", "GET /scores HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200",
       "X-Frame-Options: DENY", ""},
      {"an address that decodes to nothing the server reads", "GET /scores%00 HTTP/1.1\r\n" + host + "\r\n",
       "HTTP/1.1 400", "", ""},
  };
  for (const HttpCase& c : cases) {
    const std::string answer = raw(server.port(), c.request + "Connection: close\r\n");
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << ":\n" << answer.substr(0, 300);
    if (*c.holds) {
      EXPECT_NE(answer.find(c.holds), std::string::npos) << c.what << ":\n" << answer.substr(0, 300);
    }
    if (*c.lacks) {
      EXPECT_EQ(answer.find(c.lacks), std::string::npos) << c.what << ":\n" << answer.substr(0, 300);
    }
  }
  // A kept connection reads the answer after a HEAD's as its own.
  const std::string both =
      raw(server.port(), "HEAD /scores HTTP/1.1\r\n" + host + "\r\nGET /api/v1/scores HTTP/1.1\r\n" + host +
                             "Connection: close\r\n\r\n");
  const std::size_t second = both.find("HTTP/1.1", 1);
  ASSERT_NE(second, std::string::npos) << both.substr(0, 400);
  EXPECT_EQ(both.substr(second).rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(both.find("{\"runs\":"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(OpenInternet, NoClientHoardsSockets) {
  const std::string dir = temporary_folder();
  ServerProcess server("sqlite:" + dir + "/scores.sqlite", {"--connections-per-address", "8", "--workers", "1"},
                       dir + "/log", 256);
  // One address opens far more than its share, and says nothing.
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    const int fd = connect_from("127.0.0.2", server.port());
    if (fd >= 0) idle.push_back(fd);
  }
  // Another address is answered all the same.
  const Reply board = request(server.port(), "GET", "/api/v1/scores");
  EXPECT_EQ(board.status, 200);
  // A WebSocket that never says hello counts as its address's, and goes.
  const int silent = connect_from("127.0.0.3", server.port());
  const std::string upgrade =
      "GET /api/v1/witness HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n";
  send(silent, upgrade.data(), upgrade.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(closed_within(silent, std::chrono::seconds(9)));
  close(silent);
  // The silent HTTP sockets went at their hello deadline too.
  int still_open = 0;
  for (const int fd : idle) {
    char byte;
    if (recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) ++still_open;
    close(fd);
  }
  EXPECT_EQ(still_open, 0);
  std::filesystem::remove_all(dir);
}

TEST(OpenInternet, WebSocketsCountAgainstTheirAddress) {
  const std::string dir = temporary_folder();
  ServerProcess server("sqlite:" + dir + "/scores.sqlite", {"--connections-per-address", "2"});
  test_support::Witness first(server.port());
  test_support::Witness second(server.port());
  // Both upgraded sockets still hold their seats: a third connection is turned away.
  EXPECT_THROW(test_support::Witness third(server.port()), std::exception);
  std::filesystem::remove_all(dir);
}

// A daily game counts as one on its own day only: tomorrow's and next
// month's are kept as ordinary games.
TEST(OpenInternet, ADailyGameOfAnotherDayIsInNoDailyTable) {
  const std::string dir = temporary_folder();
  ServerProcess server("sqlite:" + dir + "/scores.sqlite");
  const std::string token = test_support::register_player(server.port(), "pelto");
  const std::int64_t today =
      std::chrono::duration_cast<std::chrono::hours>(std::chrono::system_clock::now().time_since_epoch()).count() / 24;
  for (const std::int64_t day : {today + 1, today + 30, today}) {
    std::string recording;
    for (std::uint32_t seed = 3; recording.empty(); seed += 1000) {
      recording = recording_maker::play(seed, 20, "--daily=" + std::to_string(day));
    }
    ASSERT_NE(recording.find("--daily=" + std::to_string(day)), std::string::npos);
    const Reply reply = test_support::submit(server.port(), token, recording);
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.json().contains("daily"), day == today) << day;
  }
  std::filesystem::remove_all(dir);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every edge answers a store that fails as the server's failure, never as
// the player's fault, and logs it without the key.
TEST(OpenInternet, AStoreThatFailsIsNeverThePlayersFault) {
  std::unique_ptr<test_support::PostgresCluster> cluster;
  try {
    cluster = std::make_unique<test_support::PostgresCluster>();
  } catch (const test_support::PostgresCluster::Missing& missing) {
    if (test_support::PostgresCluster::required()) FAIL() << missing.what();
    GTEST_SKIP() << missing.what();
  }
  const std::string dir = temporary_folder();
  ServerProcess server(cluster->url(), {"--access-log", dir + "/access"}, dir + "/log", 0);
  const std::string token = test_support::register_player(server.port(), "pelto");
  std::string recording;
  for (std::uint32_t seed = 7; recording.empty(); seed += 1000) recording = recording_maker::play(seed, 30);
  cluster->pause();
  const std::string bearer = "Bearer " + token;
  struct Edge {
    const char* what;
    Reply reply;
  };
  const Edge edges[] = {
      {"a run", test_support::submit(server.port(), token, recording)},
      {"whose key", request(server.port(), "GET", "/api/v1/me", "", {{"Authorization", bearer}})},
      {"a name", request(server.port(), "POST", "/api/v1/players", R"({"name":"ann"})")},
      {"the board", request(server.port(), "GET", "/scores")},
      {"the board's form", request(server.port(), "POST", "/scores/runs",
                                   "--b\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token +
                                       "\r\n--b\r\nContent-Disposition: form-data; name=\"recording\"; "
                                       "filename=\"g.rec\"\r\n\r\n" +
                                       recording + "\r\n--b--\r\n",
                                   {{"Content-Type", "multipart/form-data; boundary=b"}})},
  };
  for (const Edge& edge : edges) {
    EXPECT_EQ(edge.reply.status, 503) << edge.what << ": " << edge.reply.body;
    EXPECT_FALSE(edge.reply.retry_after.empty()) << edge.what;
  }
  EXPECT_EQ(edges[0].reply.json().value("code", ""), "store_unavailable");
  test_support::Witness witness(server.port());
  witness.send({{"token", token}});
  EXPECT_EQ(witness.receive().value("code", ""), "store_unavailable");
  cluster->resume();
  // Back: the same key still plays, as no answer told the player to forget it.
  Reply again;
  for (int tries = 0; tries < 50; ++tries) {
    again = test_support::submit(server.port(), token, recording);
    if (again.status != 503) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(again.status, 201) << again.body;
  const std::string log = file_text(dir + "/log");
  EXPECT_NE(log.find("POST /api/v1/runs: the store failed"), std::string::npos) << log;
  EXPECT_NE(log.find("witness hello: the store failed"), std::string::npos) << log;
  const std::string access = file_text(dir + "/access");
  EXPECT_NE(access.find("POST /api/v1/runs 503"), std::string::npos) << access;
  EXPECT_EQ(log.find(token), std::string::npos);
  EXPECT_EQ(access.find(token), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
