// What every game test stands on: a fresh headless machine and game state,
// ways to lay out a playfield by hand, and ways to run the real game until
// it stops.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/state.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"

// How a run of game code came back to the test.
struct GameRun {
  enum Outcome { returned, ended, stopped } outcome;
  int code = 0;          // the exit code, when ended
  std::string why = "";  // the reason, when stopped
};

// Runs game code until it returns, ends the program or stops for want of
// keys or time.
GameRun run_game_code(const std::function<void()>& body);

// A level as setup_level leaves it, but with nothing on the playfield: no
// food, no monsters, every bomb slot free, the hero at (x, y).
void empty_level(std::int32_t number, std::int32_t x = 20, std::int32_t y = 10);

// Adds a record at a cell; returns its index.
std::int32_t add_food(std::int32_t x, std::int32_t y);
std::int32_t add_monster(std::int32_t x, std::int32_t y);

// The screen cell that shows playfield cell (x, y).
cells::Cell field_cell(std::int32_t x, std::int32_t y);

// Row 23 between the frame's sides (columns 2 to 39) as the status line
// shows these figures on an otherwise blank row.
std::string status_line(std::int32_t lives, std::int32_t bombs, std::int32_t score);

// The fixture: a fresh machine and game state for every test.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
};
