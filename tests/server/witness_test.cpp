// Witnessed play: the pace rules as a table, and whole games streamed to
// the real server over its WebSocket at their real pace, at half the pace,
// with the connection cut for 3 s in the middle, and across its server's
// restart or a move to another server of the same PostgreSQL; and games
// watched live, on one server and through Redis.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "server/provers/pool.h"
#include "server/witness/pace.h"
#include "tests/server/http_client.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/recording_maker.h"
#include "tests/server/redis_process.h"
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
  double pace = 1;     // wall seconds for each recorded second
  double cut_at = -1;  // recorded seconds into the game: the connection goes
  double cut_for = 0;  // wall seconds without it
  // Meanwhile: the port of the server the game goes on with (a restart, another server).
  std::function<unsigned short()> elsewhere = nullptr;
  std::function<void(const std::string&)> begun = nullptr;  // told the game's id
  std::function<void()> meanwhile = nullptr;                // at cut_at, in place of a cut: the connection holds
  std::function<void(int)> watchers = nullptr;              // told each count of watchers the player hears
  double again_every = 0;  // wall seconds: the game says hello again on a new socket, the old one still open
};

// The next message but the counts of watchers, which may come at any time.
nlohmann::json next_answer(test_support::Witness& socket, const Stream& stream) {
  for (;;) {
    nlohmann::json message = socket.receive();
    if (message.size() != 1 || !message.contains("watchers")) return message;
    if (stream.watchers) stream.watchers(message["watchers"].get<int>());
  }
}

// Sends each line when the recorded clock reaches it, at most ten times a
// second; the verdict at the end.
// The game, played from the seed the server hands out at the hello.
using Game = std::function<std::string(std::int64_t seed)>;

nlohmann::json play_witnessed(unsigned short port, const std::string& token, const Game& play, const Stream& stream) {
  auto socket = std::make_unique<test_support::Witness>(port);
  socket->send({{"token", token}});
  const nlohmann::json hello = next_answer(*socket, stream);
  const std::string game = hello.value("game", "");
  EXPECT_FALSE(game.empty()) << hello.dump();
  if (stream.begun) stream.begun(game);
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
    if (!cut && stream.cut_at >= 0 && recorded >= stream.cut_at && stream.meanwhile) {
      cut = true;
      stream.meanwhile();
    }
    if (!cut && stream.cut_at >= 0 && recorded >= stream.cut_at) {
      cut = true;
      socket->drop();
      const auto back = std::chrono::steady_clock::now() + std::chrono::duration<double>(stream.cut_for);
      if (stream.elsewhere) port = stream.elsewhere();
      std::this_thread::sleep_until(back);
      socket = std::make_unique<test_support::Witness>(port);
      socket->send({{"token", token}, {"game", game}});
      const nlohmann::json again = next_answer(*socket, stream);
      EXPECT_TRUE(again.contains("have")) << again.dump();
      sent = again.value("have", 0);
      continue;
    }
    if (stream.again_every > 0 && wall >= again_at) {
      again_at += stream.again_every;
      auto fresh = std::make_unique<test_support::Witness>(port);
      fresh->send({{"token", token}, {"game", game}});
      sent = next_answer(*fresh, stream).value("have", 0);
      socket = std::move(fresh);
      continue;
    }
    std::string batch;
    const std::size_t from = sent + 1;
    while (sent < lines.size() && due[sent] <= recorded) batch += lines[sent++];
    if (!batch.empty()) socket->send({{"from", from}, {"lines", batch}});
  }
  return next_answer(*socket, stream);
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
  Stream again{1.6};
  again.again_every = 1.0;
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, again);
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

// The server stopped, or killed, in the middle of a game and started
// again on the same file: the game goes on from the lines the store kept
// (killed, the last second's lines are sent again).
class WitnessedRestart : public Witnessed, public testing::WithParamInterface<bool> {};

TEST_P(WitnessedRestart, AGameOutlivesItsServersRestart) {
  const auto restart = [&] {
    if (GetParam()) {
      server_->kill_now();
    } else {
      EXPECT_EQ(server_->stop(), 0);
    }
    server_ = std::make_unique<test_support::ServerProcess>("sqlite:" + dir_ + "/scores.sqlite");
    return server_->port();
  };
  const nlohmann::json answer = play_witnessed(server_->port(), token_, short_game, Stream{1.0, 2.5, 3.0, restart});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "witnessed") << answer.dump();
}

INSTANTIATE_TEST_SUITE_P(StoppedOrKilled, WitnessedRestart, testing::Bool());

// Two servers on one PostgreSQL (what a load balancer does on a deploy):
// begun on one, taken up on the other, judged there, shown by both.
TEST(WitnessedOnPostgres, AGameBegunOnOneServerGoesOnOnAnother) {
  std::string db;
  try {
    db = test_support::PostgresCluster::shared().create_database("witness_moved");
  } catch (const test_support::PostgresCluster::Missing& missing) {
    if (test_support::PostgresCluster::required()) FAIL() << missing.what();
    GTEST_SKIP() << missing.what();
  }
  test_support::ServerProcess first(db);
  test_support::ServerProcess second(db);
  const std::string token = test_support::register_player(first.port(), "moved");
  const auto move = [&] { return second.port(); };
  const nlohmann::json answer = play_witnessed(first.port(), token, short_game, Stream{1.0, 2.0, 1.0, move});
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "witnessed") << answer.dump();
  const std::string run = "/api/v1/runs/" + std::to_string(answer["verdict"]["id"].get<std::int64_t>());
  EXPECT_EQ(test_support::request(first.port(), "GET", run).json()["board"], "witnessed");
}

// Watching a game live: the list of games in play, a watcher who joins
// late gets the lines so far and then follows, one who drops resumes from
// its last line, the player hears how many watch, and the watchers hear
// the end.
TEST_F(Witnessed, AGameInPlayIsListedAndWatchedLive) {
  std::vector<std::string> lines;
  const std::string text = short_game(1ll << 40);
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    lines.push_back(text.substr(at, text.find('\n', at) - at + 1));
  }
  ASSERT_GT(lines.size(), 12u);
  const auto part = [&](std::size_t from, std::size_t to) {  // lines from..to, from 1
    std::string joined;
    for (std::size_t i = from; i <= to; ++i) joined += lines[i - 1];
    return joined;
  };
  const unsigned short port = server_->port();
  test_support::Witness player(port);
  player.send({{"token", token_}});
  const std::string game = player.receive().value("game", "");
  player.send({{"from", 1}, {"lines", part(1, 5)}, {"level", 1}, {"score", 40}});
  nlohmann::json listed = nlohmann::json::object();
  for (int tries = 0; tries < 50 && listed.value("lines", 0) < 5; ++tries) {
    const nlohmann::json live = test_support::request(port, "GET", "/api/v1/live").json();
    ASSERT_EQ(live["games"].size(), 1u) << live.dump();
    listed = live["games"][0];
  }
  EXPECT_EQ(listed["id"], game);
  EXPECT_EQ(listed["player"], "watched");
  EXPECT_EQ(listed["level"], 1);
  EXPECT_EQ(listed["score"], 40);
  EXPECT_EQ(listed["watchers"], 0);

  auto first = std::make_unique<test_support::Witness>(port, "", "/api/v1/watch");
  first->send({{"game", game}, {"from", 1}});
  const nlohmann::json hello = first->receive();
  EXPECT_EQ(hello["player"], "watched") << hello.dump();
  EXPECT_EQ(hello["have"], 5);
  const nlohmann::json so_far = first->receive();
  EXPECT_EQ(so_far["from"], 1);
  EXPECT_EQ(so_far["lines"], part(1, 5));
  EXPECT_EQ(player.receive(), (nlohmann::json{{"watchers", 1}}));
  player.send({{"from", 6}, {"lines", part(6, 8)}});
  EXPECT_EQ(first->receive(), (nlohmann::json{{"from", 6}, {"lines", part(6, 8)}}));
  first->drop();
  EXPECT_EQ(player.receive(), (nlohmann::json{{"watchers", 0}}));
  player.send({{"from", 9}, {"lines", part(9, 10)}});

  // Back, from the line after the last it had.
  test_support::Witness again(port, "", "/api/v1/watch");
  again.send({{"game", game}, {"from", 9}});
  EXPECT_EQ(again.receive()["have"], 10);
  EXPECT_EQ(again.receive(), (nlohmann::json{{"from", 9}, {"lines", part(9, 10)}}));
  EXPECT_EQ(player.receive(), (nlohmann::json{{"watchers", 1}}));
  player.send({{"from", 11}, {"lines", part(11, lines.size())}});
  EXPECT_EQ(again.receive(), (nlohmann::json{{"from", 11}, {"lines", part(11, lines.size())}}));
  EXPECT_EQ(again.receive(), (nlohmann::json{{"ended", true}}));
  EXPECT_TRUE(player.receive().contains("verdict"));

  test_support::Witness late(port, "", "/api/v1/watch");
  late.send({{"game", game}});
  EXPECT_EQ(late.receive().value("code", ""), "not_found");
}

// A daily game in play is listed, but not shown to a watcher who has not
// finished that day's daily game: it would give the day's game away.
TEST_F(Witnessed, ADailyGameInPlayIsNotShownToThoseStillToPlayIt) {
  const std::int64_t today =
      std::chrono::duration_cast<std::chrono::hours>(std::chrono::system_clock::now().time_since_epoch()).count() / 24;
  test_support::Witness player(server_->port());
  player.send({{"token", token_}, {"daily", today}});
  const std::string game = player.receive().value("game", "");
  player.send({{"from", 1}, {"lines", "gulpquest recording 2\n"}});
  nlohmann::json live = nlohmann::json::object();
  for (int tries = 0; tries < 50 && live.value("in_play", 0) == 0; ++tries) {
    live = test_support::request(server_->port(), "GET", "/api/v1/live").json();
  }
  ASSERT_EQ(live["games"].size(), 1u) << live.dump();
  EXPECT_EQ(live["games"][0]["daily"], today);
  const std::string other = test_support::register_player(server_->port(), "other");
  for (const std::string& token : {std::string(), other}) {
    test_support::Witness watcher(server_->port(), "", "/api/v1/watch");
    nlohmann::json hello{{"game", game}};
    if (!token.empty()) hello["token"] = token;
    watcher.send(hello);
    const nlohmann::json answer = watcher.receive();
    EXPECT_EQ(answer.value("code", ""), "not_found") << answer.dump();
  }
}

// Two servers on one Redis and one PostgreSQL: a game played on the first
// is watched on the second (its player hears of the watcher there), and
// Redis killed in the middle of it and started again: the game stays
// witnessed, the watcher is told, and gets every line once, in order, to
// the end.
TEST(WitnessedOnRedis, AGamePlayedOnOneServerIsWatchedOnAnotherThroughAnOutage) {
  std::string db;
  try {
    db = test_support::PostgresCluster::shared().create_database("watch_redis");
  } catch (const test_support::PostgresCluster::Missing& missing) {
    if (test_support::PostgresCluster::required()) FAIL() << missing.what();
    GTEST_SKIP() << missing.what();
  }
  if (!test_support::RedisProcess::installed()) {
    if (test_support::PostgresCluster::required()) FAIL() << "redis-server is not installed";
    GTEST_SKIP() << "redis-server is not installed";
  }
  test_support::RedisProcess redis;
  test_support::ServerProcess first(db, {"--live", redis.url()});
  test_support::ServerProcess second(db, {"--live", redis.url()});
  const std::string token = test_support::register_player(first.port(), "seen");
  std::string text;  // the game, once the server hands out its seed
  const auto play = [&](std::int64_t seed) { return text = short_game(seed); };

  std::mutex mutex;
  std::string game;
  std::string seen;  // the lines the watcher got, in order
  int paused = 0, resumed = 0;
  bool ended = false;
  std::string fault;
  std::thread watcher([&] {
    for (int wait = 0; wait < 100; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::string id;
      {
        std::lock_guard lock(mutex);
        id = game;
      }
      if (id.empty()) continue;
      test_support::Witness socket(second.port(), "", "/api/v1/watch");
      socket.send({{"game", id}, {"from", 1}});
      const nlohmann::json hello = socket.receive();
      if (hello.value("code", "") == "not_found") continue;  // not through Redis yet
      for (std::int64_t next = 1;;) {
        const nlohmann::json message = socket.receive();
        std::lock_guard lock(mutex);
        if (message.contains("from")) {
          if (message["from"] != next) fault = "lines from " + message["from"].dump() + ", not " + std::to_string(next);
          const std::string lines = message["lines"];
          seen += lines;
          next += std::count(lines.begin(), lines.end(), '\n');
        } else if (message.contains("paused")) {
          ++paused;
        } else if (message.contains("resumed")) {
          ++resumed;
        } else {
          ended = message.value("ended", false);
          if (!ended) fault = message.dump();
          return;
        }
      }
    }
  });
  std::thread outage;
  Stream stream{1.0, 1.5};
  stream.begun = [&](const std::string& id) {
    std::lock_guard lock(mutex);
    game = id;
  };
  int most_watchers = 0;  // as the player on the other server hears it
  stream.watchers = [&](int count) { most_watchers = std::max(most_watchers, count); };
  stream.meanwhile = [&] {
    outage = std::thread([&] {
      redis.kill_now();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      redis.start_again();
    });
  };
  const nlohmann::json answer = play_witnessed(first.port(), token, play, stream);
  watcher.join();
  if (outage.joinable()) outage.join();
  ASSERT_TRUE(answer.contains("verdict")) << answer.dump();
  EXPECT_EQ(answer["verdict"]["board"], "witnessed") << answer.dump();
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(ended);
  EXPECT_EQ(seen, text);
  EXPECT_GE(paused, 1);
  EXPECT_GE(resumed, 1);
  EXPECT_EQ(most_watchers, 1);
}

}  // namespace
