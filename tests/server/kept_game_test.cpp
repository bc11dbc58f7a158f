// A witnessed game read back from the store: each line once however its
// chunks overlap, nothing past a gap, and a catch-up allowed its break.
#include "server/witness/kept_game.h"

#include <gtest/gtest.h>

namespace {

store::LiveGame game_of(std::vector<store::LiveLines> chunks, std::int64_t longest_break_ms = 0) {
  return store::LiveGame{"g", 1, std::nullopt, std::nullopt, 1000, longest_break_ms, -1, std::move(chunks)};
}

TEST(KeptGame, EachLineOnceFromTheFirstChunkThatHoldsIt) {
  // Line 3 kept by the server that stopped, and again by the next one.
  const witness::KeptGame kept = witness::read_back(
      game_of({{1, "a\nb\n", 1100, false}, {2, "b\nc\n", 1200, false}, {3, "c\nend 0\n", 1300, false}}));
  EXPECT_EQ(kept.text, "a\nb\nc\nend 0\n");
  EXPECT_EQ(kept.lines, 4);
  EXPECT_TRUE(kept.ended);
  EXPECT_EQ(kept.last_ms, 1300);
  ASSERT_EQ(kept.arrivals.size(), 3u);
  EXPECT_EQ(kept.arrivals[1].last_line, 3);
  EXPECT_EQ(kept.arrivals[2].last_line, 4);
}

TEST(KeptGame, NothingPastAGap) {
  const witness::KeptGame kept = witness::read_back(game_of({{1, "a\n", 1100, false}, {3, "c\nend 0\n", 1300, false}}));
  EXPECT_EQ(kept.text, "a\n");
  EXPECT_FALSE(kept.ended);
}

TEST(KeptGame, ACatchUpIsAllowedItsBreakAtMost) {
  // A 3 s break: the catch-up's chunks are allowed the gap before the first
  // of them, never more than the longest break noted.
  const witness::KeptGame kept = witness::read_back(game_of(
      {{1, "a\n", 1100, false}, {2, "b\n", 4600, true}, {3, "c\n", 4700, true}, {4, "d\n", 4800, false}}, 3000));
  ASSERT_EQ(kept.arrivals.size(), 4u);
  EXPECT_EQ(kept.arrivals[0].away_ms, 0);
  EXPECT_EQ(kept.arrivals[1].away_ms, 3000);
  EXPECT_EQ(kept.arrivals[2].away_ms, 3000);
  EXPECT_EQ(kept.arrivals[3].away_ms, 0);
}

}  // namespace
