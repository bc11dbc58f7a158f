// Fills a store with a board to look at and to test the board's pages in
// a browser: 60 players on each board (two runs each, one of today, one of
// 10 days ago), today's and yesterday's daily games with later tries, a
// name of markup, and games that scored 0.
//   make_board sqlite:PATH (or a PostgreSQL URL)
#include <cstdio>
#include <exception>

#include "tests/server/board_fill.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_board STORE_URL\n");
    return 2;
  }
  try {
    test_support::BoardFill fill(argv[1]);
    const std::int64_t now = test_support::now_ms(), day = test_support::today(), day_ms = test_support::day_ms;
    const std::int64_t today = std::max(now - 600'000, day * day_ms);
    for (int i = 0; i < 60; ++i) {
      const std::string name = "p" + std::to_string(100 + i);
      for (const store::Board board : {store::Board::witnessed, store::Board::recorded}) {
        fill.run(name, board, 10000 - 5 * (i * 37 % 60) * 3, today + i);
        fill.run(name, board, 6000 - 50 * i, now - 10 * day_ms + i);
      }
      if (i % 5 == 0) {
        fill.run(name, store::Board::witnessed, 3000 - 40 * i, today + 100 + i, day);
        fill.run(name, store::Board::witnessed, 2000 - 10 * i, today - day_ms + i, day - 1);
      }
    }
    fill.run("p105", store::Board::witnessed, 3500, today + 200, day);  // a later try: shown, not ranked
    fill.run("<b>x&\"y'", store::Board::recorded, 9990, today);
    fill.run("nil", store::Board::witnessed, 0, today);
    fill.run("p100", store::Board::recorded, 0, today);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "make_board: %s\n", fault.what());
    return 1;
  }
  return 0;
}
