// The board's HTML pages as a browser gets them from the real server, over
// SQLite and over PostgreSQL: the boards and their periods as tabs, pages
// of 50, each player's best or every run, "find my rank", a player's page,
// games that scored 0 on no page, and every name escaped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/server/board_fill.h"
#include "tests/server/http_client.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

using test_support::Reply;
using test_support::ServerProcess;

// Holds the five characters that HTML gives a meaning, so a page that misses one of them shows;
// the next constant is the same name as a page must write it.
const std::string markup = "<b>x&\"y'";
const std::string markup_escaped = "&lt;b&gt;x&amp;&quot;y&#39;";

// Moves past the whole of each match, so overlapping ones are not counted; `part` must not be
// empty, or the search would never advance.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

// The text of the row that holds `part`.
std::string row_of(const std::string& page, const std::string& part) {
  // Only the first match counts, and it must stand inside a row: the result runs from the last
  // "<tr" before it to the next "</tr>".
  const std::size_t at = page.find(part);
  // An empty row holds none of the texts looked for, so the caller's own check fails.
  if (at == std::string::npos) return "";
  const std::size_t begin = page.rfind("<tr", at), end = page.find("</tr>", at);
  return page.substr(begin, end - begin);
}

// Counts rank cells rather than "<tr", which leaves out heading rows but takes in the daily
// board's later tries, whose rank is "-".
std::size_t rows(const std::string& page) { return count(page, "<td class=\"rank\">"); }

// Runs each test once per engine, against a newly filled store and a server of its own. The tests
// only read, so the counts they expect follow from fill() alone: changing a run there changes
// ranks and totals below.
class BoardPages : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      // mkdtemp writes the chosen name over the X's, so this must be a writable array.
      char pattern[] = "/tmp/gq-pages.XXXXXX";
      dir_ = mkdtemp(pattern);
      db_ = "sqlite:" + dir_ + "/scores.sqlite";
    } else {
      // Static, so it counts on across tests: each gets its own database, pages_1, pages_2 and so
      // on, with no rows of an earlier one.
      static int databases = 0;
      try {
        db_ = test_support::PostgresCluster::shared().create_database("pages_" + std::to_string(++databases));
      } catch (const test_support::PostgresCluster::Missing& missing) {
        // Either macro returns from SetUp, so the test's body does not run; TearDown still does,
        // and copes with a null server_ and an empty dir_.
        if (test_support::PostgresCluster::required()) FAIL() << missing.what();
        GTEST_SKIP() << missing.what();
      }
    }
    fill();
    // Started once fill() has returned and its BoardFill is gone, so the first request already
    // finds the whole board.
    server_ = std::make_unique<ServerProcess>(db_);
  }
  void TearDown() override {
    // The server goes first, since its SQLite file lies in the directory removed next.
    server_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The recorded board: 60 players today, each with a best and a lesser run
  // (p100 the best, p159 the 60th), "old" 10 days ago; the witnessed board:
  // "grinder"'s 55 runs; today's daily: p101 first, p102 and a later try of
  // p102's; games of 0 by "nil" (no other) and p100.
  void fill() {
    test_support::BoardFill fill(db_);
    const std::int64_t now = test_support::now_ms(), day = test_support::today();
    // A minute ago, but never before the day's start: at 00:00:20 the plain subtraction would put
    // these runs into yesterday.
    const std::int64_t today = std::max(now - 60'000, day * test_support::day_ms);
    // Bests run from 10000 down to 9410 and lesser runs from 5000 to 4410. The ranges don't
    // overlap, so among all runs p100 to p159 take ranks 1 to 60 before any second run appears.
    for (int i = 0; i < 60; ++i) {
      const std::string name = "p" + std::to_string(100 + i);
      fill.run(name, store::Board::recorded, 10000 - 10 * i, today + i);
      fill.run(name, store::Board::recorded, 5000 - 10 * i, today + 100 + i);
    }
    // 9000 is below all 60 bests, which makes it 61st of all time; its age keeps it out of today
    // and this week.
    old_ = fill.run("old", store::Board::recorded, 9000, now - 10 * test_support::day_ms);
    zero_ = fill.run("nil", store::Board::recorded, 0, today);
    fill.run("p100", store::Board::recorded, 0, today + 500);
    // 55 runs, scored 100 to 154, are more than one page of 50 holds.
    for (int i = 0; i < 55; ++i) fill.run("grinder", store::Board::witnessed, 100 + i, today + i);
    // The last argument enters a run in that day's daily as well; it still counts on the witnessed
    // board.
    fill.run("p101", store::Board::witnessed, 300, today + 1, day);
    fill.run("p102", store::Board::witnessed, 200, today + 2, day);
    // Beats p101's 300, yet must stay unranked in the daily, because p102's first try was the 200
    // a millisecond earlier.
    later_ = fill.run("p102", store::Board::witnessed, 900, today + 3, day);
    // This and the 10 below are the lowest scores above 0, so both names fall on the recorded
    // board's last page.
    fill.run(markup, store::Board::recorded, 15, today);
    fill.run("a/b", store::Board::recorded, 10, today);
  }

  Reply get(const std::string& target) {
    // Error answers pass through here too, so a 400 or 404 must also be an HTML page.
    Reply reply = test_support::request(server_->port(), "GET", target);
    EXPECT_NE(reply.content_type.find("text/html"), std::string::npos) << target;
    return reply;
  }

  std::string db_, dir_;
  std::unique_ptr<ServerProcess> server_;
  // What fill.run returned for three runs; the tests look for them in the pages' "/?watch=" links.
  std::int64_t old_ = 0, zero_ = 0, later_ = 0;
};

// The value picks the engine in SetUp, where whatever isn't "sqlite" means PostgreSQL, and also
// ends the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, BoardPages, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

struct Tab {
  const char* target;
  const char* current;  // each link that is the page's own, as it reads
  std::size_t shown;
  const char* has;      // "" for none
  const char* has_not;  // "" for none
};

TEST_P(BoardPages, BoardsPeriodsAndRunsAreTabsOfPlainLinks) {
  // The counts follow from fill(). All boards: 3 witnessed players, 2 daily first tries and 10 of
  // the recorded. Recorded bests: 60 + old + the markup name + a/b = 63, so 13 after the first 50;
  // today and this week lack old, which leaves 12. Every run from 51st: ten bests, old, then 39
  // lesser runs, p100's 5000 first. Witnessed runs: 900, 300 and 200 stand above grinder's, so the
  // first 50 end at 108 and 104 is not among them.
  const Tab tabs[] = {
      {"/scores", ">All boards<", 3 + 2 + 10, "/scores?board=witnessed&amp;period=all", ""},
      {"/scores?board=recorded&period=all", ">All time<", 50, ">p149<", ">p150<"},
      {"/scores?board=recorded&period=today&offset=50", ">Today<", 12, ">p159<", ">old<"},
      {"/scores?board=recorded&period=week&offset=50", ">This week<", 12, ">a/b<", ">old<"},
      {"/scores?board=recorded&offset=50", ">Best of each player<", 13, ">old<", ">5000<"},
      {"/scores?board=recorded&runs=all&offset=50", ">Every run<", 50, ">5000<", ""},
      {"/scores?board=witnessed&runs=all", ">Witnessed<", 50, ">154<", ">104<"},
      {"/scores?board=witnessed", ">Best of each player<", 3, ">154<", ">153<"},
      {"/scores?board=daily", ">Today's daily<", 2 + 1, ">Later tries<", ">grinder<"},
  };
  for (const Tab& tab : tabs) {
    const Reply page = get(tab.target);
    ASSERT_EQ(page.status, 200) << tab.target;
    // `current` begins with ">", so this matches only where aria-current is the link's last
    // attribute and directly precedes its text.
    EXPECT_NE(page.body.find(std::string("aria-current=\"page\"") + tab.current), std::string::npos) << tab.target;
    EXPECT_EQ(rows(page.body), tab.shown) << tab.target;
    if (*tab.has) {
      EXPECT_NE(page.body.find(tab.has), std::string::npos) << tab.target << " has " << tab.has;
    }
    // Without this guard an empty text would be found at position 0 and fail every such row.
    if (*tab.has_not) {
      EXPECT_EQ(page.body.find(tab.has_not), std::string::npos) << tab.target << ": " << tab.has_not;
    }
    EXPECT_EQ(page.body.find("<script"), std::string::npos) << "the board needs no script";
  }
  // Every tab of the board's page is a link that opens its first page.
  const Reply board = get("/scores?board=recorded&period=week&offset=50");
  // The closing quote is part of each text: it proves that the link ends there and does not carry
  // the request's offset=50 along.
  for (const char* link : {"/scores?board=recorded&amp;period=today\"", "/scores?board=recorded&amp;period=all\"",
                           "/scores?board=recorded&amp;period=week&amp;runs=all\"", "/scores?board=daily\"",
                           "/scores?board=witnessed&amp;period=week\"", "/scores?period=week\""}) {
    EXPECT_NE(board.body.find(std::string("href=\"") + link), std::string::npos) << link;
  }
  // The daily board: ranked first tries, then the later ones unranked.
  const Reply daily = get("/scores?board=daily");
  EXPECT_NE(row_of(daily.body, ">p101<").find("1ST"), std::string::npos);
  // The row is found by its watch link, as p102 also has a ranked row on this page.
  EXPECT_NE(row_of(daily.body, "/?watch=" + std::to_string(later_)).find(">-<"), std::string::npos);
  // The page links to the day before by its day number.
  EXPECT_NE(daily.body.find("day=" + std::to_string(test_support::today() - 1)), std::string::npos);
  EXPECT_EQ(get("/scores?board=elsewhere").status, 400);
  EXPECT_EQ(get("/scores?period=yesterday").status, 400);
  EXPECT_EQ(get("/scores?offset=-5").status, 400);
}

TEST_P(BoardPages, PagesOfFiftyWithNextAndPrevious) {
  // Every run makes 123 rows: 60 players twice, old, the markup name and a/b. The three pages
  // therefore hold 50, 50 and 23.
  const Reply first = get("/scores?board=recorded&runs=all");
  EXPECT_EQ(rows(first.body), 50u);
  EXPECT_NE(first.body.find("1&ndash;50 of 123"), std::string::npos);
  // The link spells out period=all although the request left it out.
  EXPECT_NE(first.body.find("rel=\"next\" href=\"/scores?board=recorded&amp;period=all&amp;runs=all&amp;offset=50\""),
            std::string::npos);
  EXPECT_EQ(first.body.find("rel=\"prev\""), std::string::npos);
  const Reply last = get("/scores?board=recorded&runs=all&offset=100");
  EXPECT_EQ(rows(last.body), 23u);
  EXPECT_NE(last.body.find("101&ndash;123 of 123"), std::string::npos);
  EXPECT_NE(last.body.find("101ST"), std::string::npos);
  EXPECT_NE(last.body.find("rel=\"prev\" href=\"/scores?board=recorded&amp;period=all&amp;runs=all&amp;offset=50\""),
            std::string::npos);
  EXPECT_EQ(last.body.find("rel=\"next\""), std::string::npos);
  // Every board's top links to the rest of it.
  EXPECT_NE(get("/scores").body.find(">All 63 &#9654;<"), std::string::npos);
}

TEST_P(BoardPages, FindMyRankOpensThePageOfThePlayersBestRow) {
  // Typed with a capital P, the name still finds p155. Its best is 56th, so with no offset given
  // the page opened is the one starting after 50.
  const Reply found = get("/scores?board=recorded&me=P155");
  ASSERT_EQ(found.status, 200);
  EXPECT_NE(found.body.find("51&ndash;63 of 63"), std::string::npos) << "the page that holds 56th";
  const std::string row = row_of(found.body, "id=\"me\"");
  EXPECT_NE(row.find(">p155<"), std::string::npos) << row;
  EXPECT_NE(row.find("class=\"me\""), std::string::npos) << row;
  // The link keeps the name as typed, and its #me lands on the row whose id is "me".
  EXPECT_NE(found.body.find(" is <a href=\"/scores?board=recorded&amp;period=all&amp;offset=50&amp;me=P155#me\">56TH<"),
            std::string::npos);
  EXPECT_EQ(count(found.body, "class=\"me\""), 1u);
  // The pages on keep the player marked.
  EXPECT_NE(found.body.find("offset=0&amp;me=P155\""), std::string::npos);
  // Every run: each of the player's rows on the page is marked.
  const Reply all = get("/scores?board=recorded&runs=all&me=p100&offset=50");
  // A given offset wins over the jump to the best row: p100's 5000 is 62nd of all runs, after 60
  // bests and old, so it is the marked row here. Without an offset the next request opens the
  // first page.
  EXPECT_NE(row_of(all.body, "id=\"me\"").find(">5000<"), std::string::npos);
  EXPECT_NE(get("/scores?board=recorded&runs=all&me=p100").body.find("1ST</a> here"), std::string::npos);
  // A player with no row here, and a name nobody has, escaped.
  EXPECT_NE(get("/scores?board=recorded&me=nil").body.find("has no run on this board yet"), std::string::npos);
  const Reply nobody = get("/scores?board=recorded&me=" + std::string("%3Cb%3E"));
  EXPECT_EQ(nobody.status, 404);
  EXPECT_NE(nobody.body.find("No player is called &lt;b&gt;."), std::string::npos);
  // The name from the address must not come back as a tag in the error page either.
  EXPECT_EQ(nobody.body.find("<b>"), std::string::npos);
  // The form: a name, sent with the board's choice, landing on the row.
  const Reply form = get("/scores?board=recorded&period=today&runs=all");
  // A GET form replaces its action's query with its own fields, so the board's choice has to
  // travel as hidden inputs.
  EXPECT_NE(form.body.find("<form class=\"find\" method=\"get\" action=\"/scores#me\"><input type=\"hidden\" "
                           "name=\"board\" value=\"recorded\"><input type=\"hidden\" name=\"period\" value=\"today\">"
                           "<input type=\"hidden\" name=\"runs\" value=\"all\">"),
            std::string::npos);
}

TEST_P(BoardPages, APlayersPage) {
  // p101 has three runs: 9990 and 4990 recorded, and the daily 300, which is witnessed too.
  const Reply page = get("/players/p101");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<h1 class=\"player\">p101<"), std::string::npos);
  // Bests: the recorded board's second, the daily of today.
  EXPECT_NE(row_of(page.body, ">Recorded<").find(">2ND<"), std::string::npos);
  EXPECT_NE(row_of(page.body, ">Recorded<").find("/scores?board=recorded&amp;period=all&amp;me=p101#me"),
            std::string::npos);
  EXPECT_NE(row_of(page.body, ">Best daily<").find(">300<"), std::string::npos);
  // Runs newest first, each with Watch; the daily results by day.
  EXPECT_EQ(count(page.body, "href=\"/?watch="), 3u + 3u + 1u);
  // Cut at the heading, because row_of takes the first match and could otherwise pick a row from
  // the tables above.
  const std::string dailies = page.body.substr(page.body.find("<h2>Daily results</h2>"));
  EXPECT_NE(row_of(dailies, "/scores?board=daily&amp;day=" + std::to_string(test_support::today())).find(">1ST<"),
            std::string::npos);
  // Pages of the runs: grinder has 55.
  const Reply grinder = get("/players/grinder");
  EXPECT_EQ(count(grinder.body, "<td class=\"when\">"), 50u);
  EXPECT_NE(grinder.body.find("href=\"/players/grinder?offset=50\">Older"), std::string::npos);
  const Reply older = get("/players/grinder?offset=50");
  EXPECT_EQ(count(older.body, "<td class=\"when\">"), 5u);
  // The way back to the newest runs is the plain address, without offset=0.
  EXPECT_NE(older.body.find("href=\"/players/grinder\">&#9664; Newer"), std::string::npos);
  EXPECT_EQ(older.body.find("Older"), std::string::npos);
  // Names the page is not, and names a path cannot hold.
  EXPECT_EQ(get("/players/nobody").status, 404);
  // %E2%80%8B is a zero width space in front of an existing name; it must not be dropped and lead
  // to p101.
  EXPECT_EQ(get("/players/%E2%80%8Bp101").status, 404) << "a name names::check refuses";
  EXPECT_EQ(get("/players/p101?offset=x").status, 400);
  const Reply slash = get("/scores?board=recorded&offset=50");
  // A slash inside the name would split a path, so such a name is linked through the query
  // instead, as %2F.
  EXPECT_NE(slash.body.find("href=\"/players?name=a%2Fb\""), std::string::npos);
  EXPECT_EQ(get("/players?name=a%2Fb").status, 200);
}

TEST_P(BoardPages, GamesThatScoredNothingAreOnNoPage) {
  // The board addresses with an offset are last pages, where a score of 0 would sort: 124th after
  // the 123 runs, for example.
  for (const char* target :
       {"/scores", "/scores?board=recorded&runs=all&offset=100", "/scores?board=recorded&offset=50",
        "/scores?board=recorded&period=today&runs=all&offset=100", "/players/p100", "/players/nil"}) {
    const Reply page = get(target);
    // The closing quote keeps a longer number that starts with the same digits from matching.
    EXPECT_EQ(page.body.find("/?watch=" + std::to_string(zero_) + "\""), std::string::npos) << target;
    EXPECT_EQ(page.body.find("<td class=\"score\">0<"), std::string::npos) << target;
  }
  EXPECT_EQ(count(get("/players/p100").body, "href=\"/?watch="), 1u + 2u) << "the best and the runs, not the 0";
  // The player exists, so the page is there, but a game of 0 is not listed as a run.
  EXPECT_NE(get("/players/nil").body.find("No runs yet."), std::string::npos);
  EXPECT_EQ(get("/scores?board=recorded&runs=all&offset=100").body.find(">nil<"), std::string::npos);
}

TEST_P(BoardPages, NamesAreEscapedEverywhere) {
  // The markup name percent-encoded byte by byte, as a path or a query has to carry it.
  const std::string address = "/players/%3Cb%3Ex%26%22y%27";
  for (const std::string& target : std::vector<std::string>{"/scores?board=recorded&offset=50", address,
                                                            "/scores?board=recorded&offset=50&me=%3Cb%3Ex%26%22y%27"}) {
    const Reply page = get(target);
    EXPECT_EQ(page.body.find("<i>x"), std::string::npos) << target;
    EXPECT_NE(page.body.find(markup_escaped), std::string::npos)
        << target << page.status
        << page.body.substr(page.body.find("<< target << page.status << page.body.substr(0, 4000);lt;b") - 200, 400);
  }
  // Its page's address is percent-encoded.
  EXPECT_NE(get("/scores?board=recorded&offset=50").body.find("href=\"" + address + "\""), std::string::npos);
}

TEST_P(BoardPages, TheFormsLetTheBrowserKeepTheKey) {
  const Reply page = get("/scores");
  // A password field together with the username and current-password hints is what lets a browser
  // offer to save the key and fill it in again.
  EXPECT_NE(page.body.find("<input type=\"password\" name=\"token\""), std::string::npos);
  EXPECT_NE(page.body.find("autocomplete=\"current-password\""), std::string::npos);
  EXPECT_NE(page.body.find("autocomplete=\"username\""), std::string::npos);
  EXPECT_EQ(page.body.find("autocomplete=\"off\""), std::string::npos);
  EXPECT_NE(page.body.find("only proof of your name"), std::string::npos);
  EXPECT_NE(page.body.find("a lost key cannot be replaced"), std::string::npos);
}

}  // namespace
