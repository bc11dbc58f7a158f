// Witnessed play: the pace rules as a table, and whole games streamed to
// the real server over its WebSocket at their real pace, at half the pace,
// and with the connection cut for 3 s in the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "server/provers/pool.h"
#include "server/witness/pace.h"
#include "tests/server/http_client.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

using pace::Arrival;

struct PaceCase {
  const char* what;
  std::vector<std::pair<int, std::int64_t>> clock;
  std::vector<Arrival> arrivals;
  std::int64_t longest_break;
  const char* reason;  // what the verdict says, in part; "" for a game that kept pace
};

TEST(Pace, SetsTheRecordedClockBesideArrival) {
  const std::vector<std::pair<int, std::int64_t>> steady{{5, 1000}, {10, 2000}, {20, 3000}, {30, 11000}};
  const PaceCase cases[] = {
      {"in step", steady, {{5, 50}, {10, 1060}, {20, 2040}, {30, 10070}}, 0, ""},
      {"a little late, as a network is", steady, {{5, 50}, {10, 1800}, {20, 2900}, {30, 10300}}, 0, ""},
      {"ahead of the server", steady, {{5, 50}, {10, 300}, {20, 2040}, {30, 10070}}, 0, "fast"},
      {"slow", steady, {{5, 50}, {10, 2100}, {20, 4100}, {30, 20100}}, 0, "slow"},
      {"slow, but catching up after 4 s away", steady, {{5, 50}, {10, 1060}, {20, 5000, 4000}, {30, 10070}}, 4000, ""},
      {"catching up later than its time away",
       steady,
       {{5, 50}, {10, 1060}, {20, 5000, 1000}, {30, 10070}},
       1000,
       "slow"},
      {"a key the game waited for, with no reading, long after the last",
       {{5, 1000}, {10, 2000}, {30, 11000}},
       {{5, 50}, {10, 1060}, {20, 5000}, {30, 10070}},
       0,
       ""},
      {"a break past the limit", steady, {{5, 50}, {10, 1060}, {20, 2040}, {30, 10070}}, 12000, "broke"},
      {"no reading at all", {}, {{5, 50}}, 0, "no clock"},
  };
  for (const PaceCase& c : cases) {
    const std::string reason = pace::fault(c.clock, c.arrivals, c.longest_break);
    if (*c.reason == '\0') {
      EXPECT_EQ(reason, "") << c.what;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
  }
}

// A short game from the server's seed, played as a quick player plays:
// the title, about five seconds of level 1, then Escape and Y (or N at
// the game-over question), whatever the seed lays out.
std::string short_game(std::int64_t seed) {
  std::string text;
  for (std::uint32_t player = 1; text.empty() && player < 50; ++player) {
    text = recording_maker::play(player, 5, "--seed=" + std::to_string(seed));
  }
  EXPECT_FALSE(text.empty());
  return text;
}

struct Stream {
  double pace = 1;         // wall seconds for each recorded second
  double cut_at = -1;      // recorded seconds into the game: the connection goes
  double cut_for = 0;      // wall seconds without it
  double again_every = 0;  // wall seconds: the game says hello again on a new socket, the old one still open
};

// Sends each line when the recorded clock reaches it, at most ten times a
// second; the verdict at the end.
// The game, played from the seed the server hands out at the hello.
using Game = std::function<std::string(std::int64_t seed)>;

nlohmann::json play_witnessed(unsigned short port, const std::string& token, const Game& play, const Stream& stream) {
  auto socket = std::make_unique<test_support::Witness>(port);
  socket->send({{"token", token}});
  const nlohmann::json hello = socket->receive();
  const std::string game = hello.value("game", "");
  EXPECT_FALSE(game.empty()) << hello.dump();
  if (!hello.contains("seed")) {
    ADD_FAILURE() << "no seed: " << hello.dump();
    return {};
  }
  const std::string text = play(hello["seed"].get<std::int64_t>());
  const verdict::Verdict times = provers::run_prover(test_support::prover_program(), text, true, provers::Limits{});
  if (!times.proven || times.clock.empty()) {
    ADD_FAILURE() << "the game proves nothing: " << times.error;
    return {};
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at + 1));
    at = end + 1;
  }
  // The recorded moment of each line, from the game's first reading.
  std::vector<double> due(lines.size(), 0);
  std::size_t entry = 0;
  std::int64_t reading = times.clock.front().second;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    while (entry < times.clock.size() && times.clock[entry].first <= static_cast<int>(i + 1)) {
      reading = times.clock[entry++].second;
    }
    due[i] = (reading - times.clock.front().second) / 1000.0;
  }
  const auto start = std::chrono::steady_clock::now();
  std::size_t sent = 0;
  bool cut = false;
  double again_at = stream.again_every;
  while (sent < lines.size()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double recorded = wall / stream.pace;
    if (!cut && stream.cut_at >= 0 && recorded >= stream.cut_at) {
      cut = true;
      socket->drop();
      std::this_thread::sleep_for(std::chrono::duration<double>(stream.cut_for));
      socket = std::make_unique<test_support::Witness>(port);
      socket->send({{"token", token}, {"game", game}});
      sent = socket->receive().value("have", 0);
      continue;
    }
    if (stream.again_every > 0 && wall >= again_at) {
      again_at += stream.again_every;
      auto fresh = std::make_unique<test_support::Witness>(port);
      fresh->send({{"token", token}, {"game", game}});
      sent = fresh->receive().value("have", 0);
      socket = std::move(fresh);
      continue;
    }
    std::string batch;
    const std::size_t from = sent + 1;
    while (sent < lines.size() && due[sent] <= recorded) batch += lines[sent++];
    if (!batch.empty()) socket->send({{"from", from}, {"lines", batch}});
  }
  return socket->receive();
}

class Witnessed : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gq-witness.XXXXXX";
    dir_ = mkdtemp(pattern);
    server_ = std::make_unique<test_support::ServerProcess>("sqlite:" + dir_ + "/scores.sqlite");
    token_ = test_support::register_player(server_->port(), "watched");
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::unique_ptr<test_support::ServerProcess> server_;
  std::string token_;
};

TEST_F(Witnessed, AGameAtItsPaceIsRankedWitnessed) {
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, Stream{});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "witnessed") << answer.dump();
  const std::string run = "/api/v1/runs/" + std::to_string(answer["verdict"]["id"].get<std::int64_t>());
  EXPECT_EQ(test_support::request(server_->port(), "GET", run).json()["board"], "witnessed");
  // On the board, where a game shows once it has scored.
  const nlohmann::json board = test_support::request(server_->port(), "GET", "/api/v1/scores?board=witnessed").json();
  EXPECT_EQ(board["runs"].size(), answer["verdict"]["score"].get<int>() > 0 ? 1u : 0u);
}

// A game laid out before the hello, from a seed of the player's choosing,
// could have been prepared: it is no witnessed game.
TEST_F(Witnessed, AGameNotFromTheHandedSeedIsNotWitnessed) {
  const nlohmann::json answer = play_witnessed(
      server_->port(), token_, [](std::int64_t seed) { return short_game(seed + 1); }, Stream{});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "recorded");
  EXPECT_NE(answer["verdict"].value("reason", "").find("seed"), std::string::npos) << answer.dump();
}

TEST_F(Witnessed, AGameAtHalfPaceGoesOnTheRecordedBoardSayingWhy) {
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, Stream{2.0});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "recorded");
  EXPECT_NE(answer["verdict"].value("reason", "").find("slow"), std::string::npos) << answer.dump();
}

TEST_F(Witnessed, AConnectionCutFor3SecondsIsStillWitnessed) {
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, Stream{1.0, 2.5, 3.0});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "witnessed") << answer.dump();
}

// Saying hello again while the first socket stays open is no break: what
// comes after it is held to the pace as every line is.
TEST_F(Witnessed, AHelloAgainWithoutABreakBuysNoSlack) {
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, Stream{1.6, -1, 0, 1.0});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "recorded") << answer.dump();
  EXPECT_NE(answer["verdict"].value("reason", "").find("slow"), std::string::npos) << answer.dump();
}

TEST_F(Witnessed, EveryMessageCountsAgainstTheRate) {
  test_support::Witness socket(server_->port());
  socket.send({{"token", token_}});
  ASSERT_TRUE(socket.receive().contains("game"));
  socket.send({{"from", 1}, {"lines", "gulpquest recording 2\n"}});
  // The same line again and again: held already, and still counted.
  nlohmann::json answer;
  for (int i = 0; i < 1000 && !answer.contains("error"); ++i) {
    try {
      socket.send({{"from", 1}, {"lines", "gulpquest recording 2\n"}});
    } catch (const std::exception&) {
      break;
    }
  }
  answer = socket.receive();
  EXPECT_NE(answer.value("error", "").find("faster"), std::string::npos) << answer.dump();
}

TEST_F(Witnessed, OneGameAtATimeAndTheOriginChecked) {
  test_support::Witness first(server_->port());
  first.send({{"token", token_}});
  ASSERT_TRUE(first.receive().contains("game"));
  test_support::Witness second(server_->port());
  second.send({{"token", token_}});
  EXPECT_NE(second.receive().value("error", "").find("in play already"), std::string::npos);
  EXPECT_THROW(test_support::Witness(server_->port(), "http://elsewhere.example"), std::exception);
}

}  // namespace
