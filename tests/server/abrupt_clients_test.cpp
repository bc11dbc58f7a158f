// Clients that go at every stage of a request or a witnessed game, from many
// loopback addresses at once, half with a reset (SO_LINGER 0) and half with
// an ordinary close; the real server then still answers an honest client.
// Under the thread sanitizer (preset tsan) this is where the I/O thread,
// the store's threads and the provers meet a socket that has gone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

using test_support::ServerProcess;

constexpr int first_address = 2;  // 127.0.0.2
constexpr int last_address = 50;  // 127.0.0.50
constexpr int rounds = 2;

// A client's socket from 127.0.0.N, connected to the server; -1 when the
// server would not take it.
int connect_from(int n, unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(n));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval patience{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t wrote = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

// Reads until `mark` has come (true), or the server closes or is silent
// for the socket's timeout (false).
bool read_until(int fd, const std::string& mark) {
  std::string got;
  std::array<char, 4096> buffer{};
  while (got.find(mark) == std::string::npos) {
    const ssize_t read = recv(fd, buffer.data(), buffer.size(), 0);
    if (read <= 0) return false;
    got.append(buffer.data(), static_cast<std::size_t>(read));
  }
  return true;
}

// A reset: the server's next read or write on it fails at once.
void go(int fd, bool reset) {
  if (reset) {
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  close(fd);
}

// One client's text message, masked as a client's must be; `size` may
// claim more than `payload` holds.
std::string frame(const std::string& payload, std::size_t size) {
  std::string out{'\x81'};
  if (size < 126) {
    out += static_cast<char>(0x80 | size);
  } else {
    out += '\xFE';
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(size & 0xFF);
  }
  const std::string mask = "\x12\x34\x56\x78";
  out += mask;
  for (std::size_t at = 0; at < payload.size(); ++at) out += static_cast<char>(payload[at] ^ mask[at % 4]);
  return out;
}

std::string upgrade(unsigned short port) {
  return "GET /api/v1/witness HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

struct Stage {
  const char* what;
  // Takes the connection as far as the stage; false where the server did
  // not answer as far as that.
  std::function<bool(int fd, const std::string& hello)> reach;
};

class AbruptClients : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gq-abrupt.XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

TEST_F(AbruptClients, GoingAtEveryStageLeavesTheServerAnswering) {
  ServerProcess server("sqlite:" + dir_ + "/scores.sqlite", {"--submit-rate", "0"});
  const unsigned short port = server.port();
  const std::string token = test_support::register_player(port, "steady");
  std::string game;
  for (std::uint32_t seed = 1; game.empty(); ++seed) game = recording_maker::play(seed, 20);
  const std::string submit_head = "POST /api/v1/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                                  "\r\nContent-Length: " + std::to_string(game.size()) + "\r\n\r\n";
  // A player for each address, so that its games follow each other.
  std::vector<std::string> hellos;
  for (int n = first_address; n <= last_address; ++n) {
    const std::string key = test_support::register_player(port, "abrupt " + std::to_string(n));
    const std::string message = R"({"token": ")" + key + R"("})";
    hellos.push_back(frame(message, message.size()));
  }
  const std::string lines = R"({"from": 1, "lines": "gulpquest recording 1\n"})";
  const std::vector<Stage> stages{
      {"mid-header",
       [](int fd, const std::string&) { return send_all(fd, "GET /api/v1/scores HTTP/1.1\r\nHost: 127.0"), true; }},
      {"mid-body",
       [&](int fd, const std::string&) { return send_all(fd, submit_head + game.substr(0, game.size() / 2)), true; }},
      {"a whole submit, gone while it is proven",
       [&](int fd, const std::string&) { return send_all(fd, submit_head + game), true; }},
      {"a request, gone before its answer",
       [](int fd, const std::string&) {
         return send_all(fd, "GET /api/v1/scores?limit=100 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), true;
       }},
      {"mid-WebSocket-handshake",
       [&](int fd, const std::string&) { return send_all(fd, upgrade(port).substr(0, 90)), true; }},
      {"the handshake sent, its answer unread",
       [&](int fd, const std::string&) { return send_all(fd, upgrade(port)), true; }},
      {"after the handshake",
       [&](int fd, const std::string&) { return send_all(fd, upgrade(port)), read_until(fd, "\r\n\r\n"); }},
      {"after the hello",
       [&](int fd, const std::string& hello) {
         return send_all(fd, upgrade(port)), read_until(fd, "\r\n\r\n") && (send_all(fd, hello), true);
       }},
      {"mid-hello",
       [&](int fd, const std::string& hello) {
         return send_all(fd, upgrade(port)), read_until(fd, "\r\n\r\n") && (send_all(fd, hello.substr(0, 9)), true);
       }},
      {"mid-message, after the server's answer to the hello",
       [&](int fd, const std::string& hello) {
         send_all(fd, upgrade(port));
         if (!read_until(fd, "\r\n\r\n")) return false;
         send_all(fd, hello);
         if (!read_until(fd, "\"have\"")) return false;
         send_all(fd, frame(lines, lines.size() + 40));
         return true;
       }},
  };
  // Each address on a thread of its own: every stage, once reset and once
  // closed, in each round. A hello may now and then find its player's last
  // game not yet seen to go, and be refused.
  std::vector<std::thread> clients;
  std::atomic<int> unreached{0};
  for (int n = first_address; n <= last_address; ++n) {
    clients.emplace_back([&, n] {
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t at = 0; at < stages.size(); ++at) {
          for (const bool reset : {true, false}) {
            const int fd = connect_from(n, port);
            if (fd < 0) {
              ++unreached;
              continue;
            }
            if (!stages[at].reach(fd, hellos[static_cast<std::size_t>(n - first_address)])) ++unreached;
            go(fd, reset);
          }
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  const int connections = (last_address - first_address + 1) * rounds * static_cast<int>(stages.size()) * 2;
  EXPECT_LT(unreached.load(), connections / 10) << "of " << connections << " connections";

  // An honest client, from an address of its own and from the attackers'.
  EXPECT_EQ(test_support::request(port, "GET", "/api/v1/scores").status, 200);
  EXPECT_EQ(test_support::register_player(port, "after").empty(), false);
  const int fd = connect_from(first_address, port);
  ASSERT_GE(fd, 0);
  send_all(fd, "GET /api/v1/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(read_until(fd, "\"runs\""));
  close(fd);
  test_support::Witness witness(port);
  witness.send({{"token", test_support::register_player(port, "witnessed")}});
  EXPECT_TRUE(witness.receive().contains("game"));
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
