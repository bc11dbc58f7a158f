// The scoreboard server as its clients meet it: the real program on a
// loopback port, over SQLite in a temporary file and over a PostgreSQL the
// test starts itself, fed real recordings of games the long-play player
// played.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/server/board_fill.h"
#include "tests/server/http_client.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

using test_support::Reply;
using test_support::request;
using test_support::ServerProcess;

// A recording of a game of about `seconds`, the same for the same seed.
const std::string& recording(std::uint32_t seed, double seconds = 40) {
  // Games are made once per test process and kept by seed and length, so a later call with the
  // same pair gets the same bytes. The reference handed out stays valid because a std::map never
  // moves its entries. There is no lock, so callers use it outside their sender threads.
  static std::map<std::pair<std::uint32_t, double>, std::string> made;
  std::string& text = made[{seed, seconds}];
  // An empty game is not kept: the seed moves on by 1000 until one has text, so recording(1) tries
  // 1, 1001, 2001 and so on. The result is stored under the seed asked for, and a text already
  // there skips the loop.
  for (std::uint32_t tried = seed; text.empty(); tried += 1000) text = recording_maker::play(tried, seconds);
  return text;
}

// Each test gets a fresh database, and only its name is made here. The test body starts the server
// itself, which lets it fill the board first, pass its own flags, or start a second server over
// the same data.
class Api : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      // A writable array, since mkdtemp replaces the X's in place.
      char pattern[] = "/tmp/gq-api.XXXXXX";
      dir_ = mkdtemp(pattern);
      db_ = "sqlite:" + dir_ + "/scores.sqlite";
      return;
    }
    // Static, because gtest builds a new fixture for each test: the names run api_1, api_2 and so
    // on within the one shared cluster, and no test sees another's rows.
    static int databases = 0;
    try {
      db_ = test_support::PostgresCluster::shared().create_database("api_" + std::to_string(++databases));
    } catch (const test_support::PostgresCluster::Missing& missing) {
      // Where PostgreSQL is required its absence is a failure, elsewhere a skip. Either way the
      // macro returns from SetUp and gtest does not run the test body, so db_ is never used while
      // empty.
      if (test_support::PostgresCluster::required()) FAIL() << missing.what();
      GTEST_SKIP() << missing.what();
    }
  }
  void TearDown() override {
    // dir_ is set only for SQLite. The test body's servers are locals, so they have been destroyed
    // before their directory is removed.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Handed as it is to ServerProcess and to BoardFill, so both open the same board.
  std::string db_;
  std::string dir_;
};

// The lambda ends each test's name with its engine, as in
// Engines/Api.StopsCleanlyOnSigterm/sqlite, which lets a filter pick one engine.
INSTANTIATE_TEST_SUITE_P(Engines, Api, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Several servers share one board only on PostgreSQL: one SQLite file is
// one server's.
class ManyServers : public Api {};
INSTANTIATE_TEST_SUITE_P(Engines, ManyServers, testing::Values("postgresql"),
                         [](const auto& info) { return info.param; });

// One request and the status it must get; `what` only labels a failure.
struct Case {
  const char* what;
  std::string method;
  std::string target;
  std::string body;
  test_support::Headers headers;
  int status;
};

// The accepted run at the start is part of the table's setup: it makes the name "pelto" taken and
// the recording `whole` a duplicate, and the two 409 rows rest on these.
TEST_P(Api, AnswersEveryFaultAsTheContractSays) {
  ServerProcess server(db_);
  const unsigned short port = server.port();
  const std::string token = test_support::register_player(port, "pelto");
  const std::string bearer = "Bearer " + token;
  const std::string& whole = recording(1);
  ASSERT_EQ(test_support::submit(port, token, whole).status, 201);
  std::string other_version = whole;
  // Both strings are 10 characters, so nothing but the version changes. If the recordings stop
  // saying "game 1.0.0", find returns npos and replace throws, so the test cannot go on with an
  // unaltered text.
  other_version.replace(other_version.find("game 1.0.0"), 10, "game 9.9.9");
  const std::string cut_off = whole.substr(0, whole.size() / 2);
  // The sizes sit just past their limits: 25 letters for a name, 1,048,577 bytes for a body of at
  // most 1 MiB, and 9000 bytes of padding against 8192 for headers. The rows share one server and
  // each expects a refusal, so no row should change what the next one meets.
  const Case cases[] = {
      {"an empty name", "POST", "/api/v1/players", R"({"name": ""})", {}, 400},
      {"a name of 25 characters", "POST", "/api/v1/players", R"({"name": "abcdefghijklmnopqrstuvwxy"})", {}, 400},
      {"a name with a control character", "POST", "/api/v1/players", R"({"name": "a\tb"})", {}, 400},
      {"a name that is not JSON", "POST", "/api/v1/players", "name=pelto", {}, 400},
      {"a name taken, in other case", "POST", "/api/v1/players", R"({"name": "PELTO"})", {}, 409},
      {"a run without a token", "POST", "/api/v1/runs", whole, {}, 401},
      {"a run with a wrong token", "POST", "/api/v1/runs", whole, {{"Authorization", "Bearer 00" + token}}, 401},
      {"not a recording", "POST", "/api/v1/runs", "hello\n", {{"Authorization", bearer}}, 400},
      {"a recording cut off", "POST", "/api/v1/runs", cut_off, {{"Authorization", bearer}}, 400},
      {"another version's", "POST", "/api/v1/runs", other_version, {{"Authorization", bearer}}, 400},
      {"the same recording again", "POST", "/api/v1/runs", whole, {{"Authorization", bearer}}, 409},
      {"a body over 1 MiB", "POST", "/api/v1/runs", std::string((1u << 20) + 1, 'x'), {{"Authorization", bearer}}, 413},
      {"no such run", "GET", "/api/v1/runs/999999", "", {}, 404},
      {"no such board", "GET", "/api/v1/scores?board=nope", "", {}, 400},
      {"a limit of 0", "GET", "/api/v1/scores?limit=0", "", {}, 400},
      {"headers over 8 KiB", "GET", "/api/v1/scores", "", {{"X-Padding", std::string(9000, 'p')}}, 431},
  };
  for (const Case& c : cases) {
    const Reply reply = request(port, c.method, c.target, c.body, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    // A refused recording must name the line at fault, counted from 1; the default of 0 makes a
    // missing line fail here as well. The exact target keeps the 400s for names and scores out of
    // this check.
    if (c.status == 400 && c.target == "/api/v1/runs") {
      EXPECT_TRUE(reply.json().contains("line")) << c.what << ": " << reply.body;
      EXPECT_GT(reply.json().value("line", 0), 0) << c.what << ": " << reply.body;
    }
    // A duplicate is answered with the id of a run, so the client can still find it. The 409 for a
    // taken name has another target and carries no such promise.
    if (c.status == 409 && c.target == "/api/v1/runs") {
      EXPECT_TRUE(reply.json().contains("id")) << reply.body;
    }
  }
}

// The rank is looked at from three sides: in the reply to the submit, in the run fetched by
// itself, and as a place on the board.
TEST_P(Api, RanksTheBestFinishedGameOfEachRecording) {
  ServerProcess server(db_);
  const unsigned short port = server.port();
  const std::string ann = test_support::register_player(port, "ann");
  const std::string bob = test_support::register_player(port, "bob");
  std::vector<std::pair<std::int64_t, std::int64_t>> scores;  // id, score
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    // Odd seeds go to ann and even ones to bob, so each has two runs and the board has to order
    // runs across players.
    const Reply reply = test_support::submit(port, seed % 2 ? ann : bob, recording(seed, 60));
    ASSERT_EQ(reply.status, 201) << reply.body;
    const nlohmann::json run = reply.json();
    EXPECT_EQ(run["board"], "recorded");
    EXPECT_TRUE(run["ended"] == "quit" || run["ended"] == "caught");
    // Only a lower bound can be checked now, because a later and better run pushes this one down.
    // The exact rank is read again once all four are in.
    EXPECT_GE(run["rank"].get<int>(), 1);
    scores.emplace_back(run["id"].get<std::int64_t>(), run["score"].get<std::int64_t>());
  }
  const nlohmann::json board = request(port, "GET", "/api/v1/scores?board=recorded").json();
  ASSERT_EQ(board["runs"].size(), scores.size());
  // Neighbours may be equal, since two games can end on the same score.
  for (std::size_t i = 1; i < board["runs"].size(); ++i) {
    EXPECT_GE(board["runs"][i - 1]["score"], board["runs"][i]["score"]);
  }
  for (const auto& [id, score] : scores) {
    const Reply run = request(port, "GET", "/api/v1/runs/" + std::to_string(id));
    EXPECT_EQ(run.json()["score"], score);
    const int rank = run.json()["rank"].get<int>();
    // Ranks count from 1 and the array from 0, so rank 1 is runs[0]. Comparing ids rather than
    // scores means that tied runs must also stand in the same order in both answers.
    EXPECT_EQ(board["runs"][rank - 1]["id"], id) << "the run's rank is its place on the board";
  }
  // scores[0] came from seed 1, and recording(1, 60) returns the very text that was sent, not a
  // game played anew.
  const Reply kept = request(port, "GET", "/api/v1/runs/" + std::to_string(scores[0].first) + "/recording");
  EXPECT_EQ(kept.body, recording(1, 60)) << "the recording comes back byte for byte";
  EXPECT_EQ(request(port, "GET", "/api/v1/scores?limit=1").json()["runs"].size(), 1u);
}

// A run never changes: its page shows its splits and links to each level,
// and its recording and marks may be kept by any cache for good.
TEST_P(Api, ARunHasAPageAndKeepsForGood) {
  ServerProcess server(db_);
  const unsigned short port = server.port();
  const Reply sent = test_support::submit(port, test_support::register_player(port, "pelto"), recording(8, 60));
  ASSERT_EQ(sent.status, 201) << sent.body;
  const std::string id = std::to_string(sent.json()["id"].get<std::int64_t>());
  const Reply page = request(port, "GET", "/runs/" + id);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("href=\"/players/pelto\""), std::string::npos);
  // The link is looked for as it stands in HTML, where the & between the two parameters is written
  // &amp;.
  EXPECT_NE(page.body.find("/?watch=" + id + "&amp;level=1"), std::string::npos) << page.body;
  const Reply marks = request(port, "GET", "/api/v1/runs/" + id + "/marks");
  ASSERT_EQ(marks.status, 200);
  ASSERT_TRUE(marks.json()["marks"].is_array());
  ASSERT_FALSE(marks.json()["marks"].empty());
  EXPECT_EQ(marks.json()["marks"][0]["level"], 1);
  for (const std::string& path : {"/api/v1/runs/" + id + "/recording", "/api/v1/runs/" + id + "/marks"}) {
    const Reply first = request(port, "GET", path);
    // 31536000 seconds is 365 days, and "immutable" tells a browser not to ask again even on a
    // reload. That holds only while a run's bytes stay the same under its id.
    EXPECT_EQ(first.header("Cache-Control"), "public, max-age=31536000, immutable") << path;
    const std::string tag = first.header("ETag");
    ASSERT_FALSE(tag.empty()) << path;
    // The tag goes back exactly as it came, quotes included, and a match must give 304 in place of
    // the body.
    EXPECT_EQ(request(port, "GET", path, "", {{"If-None-Match", tag}}).status, 304) << path;
  }
  EXPECT_EQ(request(port, "GET", "/runs/999999").status, 404);
}

TEST_P(Api, NamesStayTextAndAreEscapedOnTheBoard) {
  ServerProcess server(db_);
  const unsigned short port = server.port();
  // Holds all five characters that matter in HTML text and attributes: <, >, &, the double and the
  // single quote.
  const std::string markup = "<b>x</b>&\"y'";
  const std::string sql = "'); DROP TABLE runs;--";
  ASSERT_EQ(test_support::submit(port, test_support::register_player(port, markup), recording(5)).status, 201);
  ASSERT_EQ(test_support::submit(port, test_support::register_player(port, sql), recording(6)).status, 201);
  const Reply page = request(port, "GET", "/scores");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.content_type.find("text/html"), std::string::npos);
  // The page is checked both ways: the raw tag must be absent and the escaped form present. A page
  // that merely left the name out would pass the first check but not the second.
  EXPECT_EQ(page.body.find("<b>x</b>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;b&gt;x&lt;/b&gt;&amp;&quot;y&#39;"), std::string::npos);
  EXPECT_NE(page.body.find("&#39;); DROP TABLE runs;--"), std::string::npos);
  std::vector<std::string> names;
  // JSON gives the names back unescaped. Escaping belongs to the HTML page alone, and a name
  // stored in escaped form would fail the comparisons below.
  const nlohmann::json board = request(port, "GET", "/api/v1/scores").json();
  for (const auto& run : board["runs"]) names.push_back(run["name"]);
  EXPECT_EQ(names.size(), 2u) << "both runs are there: nothing was dropped";
  EXPECT_TRUE(std::find(names.begin(), names.end(), sql) != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), markup) != names.end());
}

// A board of 60 players, each with a best run and a lesser one today,
// one older run, and games that scored 0: kept, on no board.
void fill_board(const std::string& db) {
  test_support::BoardFill fill(db);
  const std::int64_t now = test_support::now_ms();
  // A minute ago, but never before midnight UTC: at 00:00:30 a plain minute back would be
  // yesterday, and the rows for period=today would lose these runs.
  const std::int64_t today = std::max(now - 60'000, test_support::today() * test_support::day_ms);
  // Bests go from 10000 down to 9410 and the lesser runs from 5000 to 4410, so each best stands
  // above each lesser one. Player p130 (i = 30) is therefore 31st whether the board shows all runs
  // or only bests.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "p" + std::to_string(100 + i);
    fill.run(name, store::Board::recorded, 10000 - 10 * i, today + i);
    fill.run(name, store::Board::recorded, 5000 - 10 * i, today + 100 + i);
  }
  // Its 9000 falls below the 60 bests and above the lesser runs: place 61, but absent from today's
  // board.
  fill.run("old", store::Board::recorded, 9000, now - 10 * test_support::day_ms);
  // nil has only a run of 0, so the name is known yet has no place. The same score for p100 checks
  // that a player with real runs gains no extra row from it.
  fill.run("nil", store::Board::recorded, 0, today);
  fill.run("p100", store::Board::recorded, 0, today);
  fill.run("a/b", store::Board::recorded, 20, today);
}

// The defaults let a row for an error stop after its status. Places count from 1, which leaves 0
// free to mean that the row doesn't check one.
struct BoardCase {
  const char* target;
  int status;
  std::int64_t total = 0, shown = 0, offset = 0, next = -1, previous = -1;  // -1: null
  const char* first = "";                                                   // the first row's name, "" for any
  std::int64_t place = 0;                                                   // the player's, -1 null, 0 not asked
};

// The board's pages: every run 100 at a time unless asked otherwise, the
// pages' offsets, and a name's page.
TEST_P(Api, PagesTheBoardAndFindsAPlayersPage) {
  fill_board(db_);
  ServerProcess server(db_);
  // Totals: 60 x 2 + old + a/b = 122 runs, 62 bests, and 61 of those today without old. A name
  // opens the page that holds it: place 31 at limit 10 gives offset 30, with 40 next and 20
  // before. An offset given as well wins over the name's page, while the place is still reported.
  // A known name without a place gets the first page, an unknown one 404.
  const BoardCase cases[] = {
      {"/api/v1/scores", 200, 122, 100, 0, 100, -1, "p100"},
      {"/api/v1/scores?offset=100", 200, 122, 22, 100, -1, 0},
      {"/api/v1/scores?offset=500", 200, 122, 0, 500, -1, 400},
      {"/api/v1/scores?runs=best&limit=50", 200, 62, 50, 0, 50, -1, "p100"},
      {"/api/v1/scores?runs=best&limit=50&offset=50", 200, 62, 12, 50, -1, 0, "p150"},
      {"/api/v1/scores?runs=best&period=today&limit=50&offset=50", 200, 61, 11, 50, -1, 0, "p150"},
      {"/api/v1/scores?runs=best&limit=10&name=p130", 200, 62, 10, 30, 40, 20, "p130", 31},
      {"/api/v1/scores?limit=10&name=P130", 200, 122, 10, 30, 40, 20, "p130", 31},
      {"/api/v1/scores?runs=best&limit=10&name=p130&offset=0", 200, 62, 10, 0, 10, -1, "p100", 31},
      {"/api/v1/scores?runs=best&limit=50&name=old&period=today", 200, 61, 50, 0, 50, -1, "p100", -1},
      {"/api/v1/scores?name=nil", 200, 122, 100, 0, 100, -1, "p100", -1},
      {"/api/v1/scores?name=nobody", 404},
      {"/api/v1/scores?name=a%09b", 404},
      {"/api/v1/scores?offset=-1", 400},
      {"/api/v1/scores?offset=x", 400},
      {"/api/v1/scores?runs=some", 400},
      {"/api/v1/scores?limit=101", 400},
  };
  for (const BoardCase& c : cases) {
    const Reply reply = request(server.port(), "GET", c.target);
    ASSERT_EQ(reply.status, c.status) << c.target << ": " << reply.body;
    if (c.status != 200) continue;
    const nlohmann::json body = reply.json();
    auto number = [](const nlohmann::json& value) { return value.is_null() ? -1 : value.get<std::int64_t>(); };
    EXPECT_EQ(body["total"], c.total) << c.target;
    EXPECT_EQ(body["runs"].size(), c.shown) << c.target;
    EXPECT_EQ(body["offset"], c.offset) << c.target;
    EXPECT_EQ(number(body["next_offset"]), c.next) << c.target;
    EXPECT_EQ(number(body["previous_offset"]), c.previous) << c.target;
    // Also keeps runs[0] from being read on the empty page at offset 500, whose row names no first
    // player.
    if (*c.first) {
      EXPECT_EQ(body["runs"][0]["name"], c.first) << c.target;
    }
    if (c.place) {
      EXPECT_EQ(number(body["place"]), c.place) << c.target;
    }
    for (std::size_t i = 0; i < body["runs"].size(); ++i) {
      EXPECT_GT(body["runs"][i]["score"], 0) << c.target << ": a game that scored 0 is on no board";
      // Places go on across pages: the first row at offset 50 is place 51.
      EXPECT_EQ(body["runs"][i]["place"], c.offset + static_cast<std::int64_t>(i) + 1) << c.target;
    }
  }
}

// Expected counts for one player's page; recorded_place is the place of the player's best among
// all players' bests.
struct PlayerCase {
  const char* target;
  int status;
  const char* name = "";
  std::size_t runs = 0, dailies = 0;
  std::int64_t next = -1;
  std::int64_t recorded_place = -1;  // the best's place, -1 none
};

TEST_P(Api, AnswersAPlayersPage) {
  {
    fill_board(db_);
    // Lives in its own block, so its store is closed before the server opens the database.
    test_support::BoardFill fill(db_);
    const std::int64_t today = test_support::today();
    for (int day = 0; day < 3; ++day) {
      // The scores rise going back in time: 100 today, 101 yesterday, 102 the day before. The best
      // daily is thus not the latest, and the checks at the end can tell the two apart. One
      // millisecond past midnight puts each run inside its own day.
      fill.run("p101", store::Board::witnessed, 100 + day, (today - day) * test_support::day_ms + 1, today - day);
    }
  }
  ServerProcess server(db_);
  // p101 has two recorded and three daily runs, hence 5 and 3. The limit applies to both lists,
  // while each has its own offset: offset 4 leaves 1 run and daily_offset 2 leaves 1 daily. The
  // name a/b holds a slash, which would split a path, so it is asked for by query. A zero-width
  // space before p101 makes it another name, not a match.
  const PlayerCase cases[] = {
      {"/api/v1/players/p101", 200, "p101", 5, 3, -1, 2},
      {"/api/v1/players/P101?limit=2", 200, "p101", 2, 2, 2, 2},
      {"/api/v1/players/p101?limit=2&offset=4&daily_offset=2", 200, "p101", 1, 1, -1, 2},
      {"/api/v1/players/nil", 200, "nil", 0, 0, -1, -1},
      {"/api/v1/players?name=a%2Fb", 200, "a/b", 1, 0, -1, 62},
      {"/api/v1/players/nobody", 404},
      {"/api/v1/players/%E2%80%8Bp101", 404},
      {"/api/v1/players", 404},
      {"/api/v1/players/p101?offset=-2", 400},
  };
  for (const PlayerCase& c : cases) {
    const Reply reply = request(server.port(), "GET", c.target);
    ASSERT_EQ(reply.status, c.status) << c.target << ": " << reply.body;
    if (c.status != 200) {
      // An error must carry a code that a program can act on; a missing one reads as "" and fails.
      EXPECT_NE(reply.json().value("code", ""), "") << c.target;
      continue;
    }
    const nlohmann::json body = reply.json();
    EXPECT_EQ(body["name"], c.name) << c.target;
    EXPECT_EQ(body["runs"].size(), c.runs) << c.target;
    EXPECT_EQ(body["dailies"].size(), c.dailies) << c.target;
    EXPECT_EQ(body["next_offset"].is_null() ? -1 : body["next_offset"].get<std::int64_t>(), c.next) << c.target;
    const nlohmann::json& recorded = body["bests"]["recorded"];
    EXPECT_EQ(recorded.is_null() ? -1 : recorded["place"].get<std::int64_t>(), c.recorded_place) << c.target;
    std::string last;
    for (const auto& run : body["runs"]) {
      EXPECT_GT(run["score"], 0) << c.target;
      EXPECT_EQ(run["watch"], "/?watch=" + std::to_string(run["id"].get<std::int64_t>()));
      if (!last.empty()) {
        // The times are compared as text, which relies on the server writing them in a form that
        // sorts as time does. Equal times are allowed.
        EXPECT_LE(run["submitted"].get<std::string>(), last) << "newest first";
      }
      last = run["submitted"];
    }
  }
  const nlohmann::json p101 = request(server.port(), "GET", "/api/v1/players/p101").json();
  // p101 is i = 1 in fill_board: 10000 - 10 = 9990.
  EXPECT_EQ(p101["bests"]["recorded"]["score"], 9990);
  EXPECT_EQ(p101["bests"]["daily"]["score"], 102);
  EXPECT_EQ(p101["dailies"][0]["day"], test_support::today()) << "the latest day first";
  EXPECT_EQ(p101["dailies"][0]["rank"], 1);
}

TEST_P(Api, SubmitsPastTheRateWaitTheirTurn) {
  // With a rate of 2 the second submit is already refused, so the test counts on the registration
  // taking the first turn. The two recordings differ, so the refusal cannot be for a duplicate.
  ServerProcess server(db_, {"--submit-rate", "2"});
  const unsigned short port = server.port();
  const std::string token = test_support::register_player(port, "quick");
  EXPECT_EQ(test_support::submit(port, token, recording(7)).status, 201);
  const Reply too_many = test_support::submit(port, token, recording(8));
  EXPECT_EQ(too_many.status, 429);
  // A missing Retry-After counts as 0 and fails the check; std::stoi would throw on an empty
  // string.
  EXPECT_GE(std::stoi(too_many.retry_after.empty() ? "0" : too_many.retry_after), 1);
}

// Clients that send a byte now and then hold a connection each, and only
// until the deadline; the others are answered meanwhile.
TEST_P(Api, SlowClientsAndAFloodHoldNoOneBack) {
  // All these connections come from the loopback address and count as one client, so its share
  // must hold the 64 slow ones with room for the flood and the real request.
  ServerProcess server(db_, {"--connections-per-address", "200"});
  const unsigned short port = server.port();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Just the request line, 28 bytes, without the blank line that ends the headers: the server
    // has to keep waiting for the rest.
    ASSERT_EQ(write(fd, "POST /api/v1/runs HTTP/1.1\r\n", 28), 28);
    slow.push_back(fd);
  }
  // A flood of connections that say nothing or nonsense, then go.
  for (int i = 0; i < 300; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Odd turns send nonsense and even ones stay silent. A refused connect is no failure here, as
    // turning a flood away is a fair answer.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && i % 2) {
      (void)!write(fd, "\x16\x03\x01 nonsense\r\n\r\n", 16);
    }
    close(fd);
  }
  const Reply answered = request(port, "GET", "/api/v1/scores");
  EXPECT_EQ(answered.status, 200) << "answered while 64 slow clients wait";
  // The deadline cuts the slow ones: each read ends, not blocks.
  for (const int fd : slow) {
    char byte;
    // Bounds each read at 60 seconds, so a connection left open cannot hang the test.
    timeval patience{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // An orderly close reads as 0 and a reset as -1; only a byte of reply would fail.
    EXPECT_LE(read(fd, &byte, 1), 0) << "a slow client is cut off";
    close(fd);
  }
  EXPECT_EQ(request(port, "GET", "/api/v1/scores").status, 200);
}

// A 201 means the run is on disk: a kill -9 in the middle of a burst, and
// every run acknowledged before it is there after a restart.
TEST_P(Api, KillNineLosesNothingAcknowledged) {
  std::vector<std::string> texts;
  // Made before the senders start, because recording() fills its map without a lock.
  for (std::uint32_t seed = 100; seed < 140; ++seed) texts.push_back(recording(seed, 20));
  std::map<std::int64_t, std::int64_t> acknowledged;  // id, score
  {
    // The 40 submits come from one address within moments, so the test asks for a rate of 0 to
    // keep the limit out of the burst.
    ServerProcess server(db_, {"--submit-rate", "0"});
    const unsigned short port = server.port();
    const std::string token = test_support::register_player(port, "burst");
    std::mutex lock;
    std::atomic<int> next{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
      senders.emplace_back([&] {
        // The atomic counter hands each text to one sender only, and `killed` stops the senders
        // from working through the rest against a dead server.
        for (int i = next++; i < static_cast<int>(texts.size()) && !killed; i = next++) {
          // An exception that left the thread's function would end the whole test program.
          try {
            const Reply reply = test_support::submit(port, token, texts[i]);
            if (reply.status != 201) continue;
            // Taken after the reply has arrived, so the lock guards the map without making the
            // requests take turns.
            std::lock_guard guard(lock);
            acknowledged[reply.json()["id"].get<std::int64_t>()] = reply.json()["score"].get<std::int64_t>();
          } catch (const std::exception&) {
            // The server was killed under this request: it acknowledged nothing.
          }
        }
      });
    }
    while (next < static_cast<int>(texts.size()) / 2) std::this_thread::yield();
    server.kill_now();
    killed = true;
    // The senders use the locals of this block by reference, so they must end before it does.
    for (std::thread& sender : senders) sender.join();
  }
  // With nothing acknowledged the loop below would pass without checking a thing.
  ASSERT_FALSE(acknowledged.empty());
  ServerProcess again(db_);
  for (const auto& [id, score] : acknowledged) {
    const Reply run = request(again.port(), "GET", "/api/v1/runs/" + std::to_string(id));
    ASSERT_EQ(run.status, 200) << "run " << id << " was acknowledged";
    EXPECT_EQ(run.json()["score"], score);
  }
}

TEST_P(Api, StopsCleanlyOnSigterm) {
  ServerProcess server(db_);
  const std::string token = test_support::register_player(server.port(), "last");
  ASSERT_EQ(test_support::submit(server.port(), token, recording(9)).status, 201);
  // The exit status must be 0, and the restart then shows that the stop kept the run.
  EXPECT_EQ(server.stop(), 0);
  ServerProcess again(db_);
  EXPECT_EQ(request(again.port(), "GET", "/api/v1/scores").json()["runs"].size(), 1u);
}

// Two servers on one PostgreSQL serve one board, and a recording sent to
// both at once is ranked once.
TEST_P(ManyServers, TwoOnOneDatabaseRankARecordingOnce) {
  ServerProcess first(db_);
  ServerProcess second(db_);
  // Registered at the first server only; the second must accept the token too, which it can know
  // only through the shared database.
  const std::string token = test_support::register_player(first.port(), "twice");
  for (std::uint32_t seed = 20; seed < 26; ++seed) {
    Reply replies[2];
    const std::string& text = recording(seed);  // made here: the game is one per process
    // Each thread writes its own element of `replies`, and both are read only after the joins, so
    // no lock is needed.
    std::thread a([&] { replies[0] = test_support::submit(first.port(), token, text); });
    std::thread b([&] { replies[1] = test_support::submit(second.port(), token, text); });
    a.join();
    b.join();
    const int created = (replies[0].status == 201) + (replies[1].status == 201);
    const int refused = (replies[0].status == 409) + (replies[1].status == 409);
    ASSERT_EQ(created, 1) << replies[0].body << " / " << replies[1].body;
    ASSERT_EQ(refused, 1);
    // The refused reply names the run that won, so both senders end up with the same id.
    EXPECT_EQ(replies[0].json()["id"], replies[1].json()["id"]);
  }
  EXPECT_EQ(request(first.port(), "GET", "/api/v1/scores").body, request(second.port(), "GET", "/api/v1/scores").body);
}

}  // namespace
