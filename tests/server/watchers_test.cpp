// Watchers of a game in play: each message of lines reaches every queue,
// a watcher who falls behind is marked to be dropped alone while the others
// go on, and the end reaches them all.
#include "server/live/watchers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "server/app.h"

namespace {

TEST(Watchers, OneWhoFallsBehindIsDroppedAloneAndTheEndReachesAll) {
  char pattern[] = "/tmp/gq-watchers.XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    boost::asio::io_context io{1};
    App app(io, server_options::Options{}, store::open("sqlite:" + dir + "/scores.sqlite"), provers::Zygotes{}, 100);
    witness::Witnesses witnesses(app);
    live::Watchers watchers(app.io, witnesses);
    witness::Game game;
    game.id = "game";
    game.lines = 10;
    const auto slow = watchers.join(game.id, game.lines);
    const auto keeping_up = watchers.join(game.id, game.lines);
    ASSERT_TRUE(slow && keeping_up);
    EXPECT_EQ(slow->next_line, 11);
    EXPECT_EQ(watchers.count("game"), 2);
    std::size_t received = 0;
    for (int message = 0; message < 600; ++message) {
      watchers.lines(game, 11 + message, "+1\n");
      received += keeping_up->queue.size();
      keeping_up->queue.clear();
      keeping_up->queued_bytes = 0;
    }
    EXPECT_TRUE(slow->behind);
    EXPECT_EQ(slow->queue.size(), live::Watchers::most_queued);
    EXPECT_FALSE(keeping_up->behind);
    EXPECT_EQ(received, 600u);
    // One text for all: the queues share it.
    watchers.lines(game, 611, "+1\n");
    EXPECT_EQ(keeping_up->queue.front().text->rfind("{\"from\":611,", 0), 0u);
    EXPECT_EQ(keeping_up->queue.front().from, 611);
    watchers.ended(game);
    EXPECT_TRUE(slow->ended && keeping_up->ended);
    watchers.leave("game", slow);
    EXPECT_EQ(watchers.count("game"), 1);
    watchers.leave("game", keeping_up);
    EXPECT_EQ(watchers.count("game"), 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
