// The end of a level: while food remains the first uneaten item is kept in
// sight; eating the last one gives the level's bonus, shows its message
// through the multicoloured wipe and ends the level.
#include "game/level_clear.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "game/state.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

bool blank(cells::Cell shown) { return shown.code == 0 || shown.code == ' '; }

bool blank_row(int row) { return headless::row_text(row) == std::string(40, ' '); }

// Row 25 with the text centred as the message line shows it.
std::string message_row(const std::string& text) {
  std::string row(40, ' ');
  row.replace(19 - (text.size() >> 1), text.size(), text);
  return row;
}

int glyphs_on_screen(char code) {
  int count = 0;
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      if (headless::cell(row, column).code == static_cast<std::uint8_t>(code)) ++count;
    }
  }
  return count;
}

class LevelClear : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    start_new_game();
  }
};

// What stands on the first uneaten item's cell when the frame ends.
enum class OnTheItem { nothing, dead_monster, live_monster };

struct RepaintCase {
  const char* name;
  OnTheItem standing;
  bool repainted;
};

void PrintTo(const RepaintCase& repaint, std::ostream* out) { *out << repaint.name; }

class FoodRemains : public LevelClear, public ::testing::WithParamInterface<RepaintCase> {};

// Items 2 and 3 were blanked by a monster walking over them; item 1 is eaten.
TEST_P(FoodRemains, RepaintsTheFirstUneatenItemOnly) {
  empty_level(1, 20, 10);
  food[add_food(3, 3)].eaten = 1;
  const std::int32_t first = add_food(4, 3);
  const std::int32_t second = add_food(5, 3);
  if (GetParam().standing != OnTheItem::nothing) {
    const std::int32_t monster = add_monster(4, 3);
    monsters[monster].dead = GetParam().standing == OnTheItem::dead_monster ? 1 : 0;
    draw_cell(4, 3, colour::yellow, glyph::monster);
  }

  EXPECT_EQ(check_level_clear(), 0);

  const cells::Cell shown = field_cell(food[first].x, food[first].y);
  if (GetParam().repainted) {
    EXPECT_EQ(shown.code, static_cast<std::uint8_t>(glyph::food));
    EXPECT_EQ(shown.color, colour::brown);
  } else {
    EXPECT_EQ(shown.code, static_cast<std::uint8_t>(glyph::monster)) << "a live monster stays in sight";
    EXPECT_EQ(shown.color, colour::yellow);
  }
  EXPECT_TRUE(blank(field_cell(food[second].x, food[second].y)));
  EXPECT_TRUE(blank(field_cell(3, 3)));
  EXPECT_EQ(glyphs_on_screen(glyph::food), GetParam().repainted ? 1 : 0);
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(blank_row(25));
}

INSTANTIATE_TEST_SUITE_P(Cases, FoodRemains,
                         ::testing::Values(RepaintCase{"OnAnEmptyCell", OnTheItem::nothing, true},
                                           RepaintCase{"UnderADeadMonster", OnTheItem::dead_monster, true},
                                           RepaintCase{"NotOverALiveMonster", OnTheItem::live_monster, false}),
                         [](const ::testing::TestParamInfo<RepaintCase>& info) {
                           return std::string(info.param.name);
                         });

// A cleared level: its number, the monsters alive and dead (the dead listed
// first), the kills of the whole game, the score and lives before and after.
struct OutcomeCase {
  const char* name;
  std::int32_t level;
  std::int32_t alive;
  std::int32_t dead;
  std::int32_t killed_in_game;
  std::int32_t score;
  std::int32_t score_after;
  std::int32_t lives_after;
  const char* message;
};

void PrintTo(const OutcomeCase& outcome, std::ostream* out) { *out << outcome.name; }

class Outcome : public LevelClear, public ::testing::WithParamInterface<OutcomeCase> {
 protected:
  // Every item eaten, the screen blank, 3 lives.
  void clear_the_level() {
    const OutcomeCase& outcome = GetParam();
    empty_level(outcome.level, 20, 10);
    food[add_food(21, 10)].eaten = 1;
    for (std::int32_t i = 0; i < outcome.dead; ++i) monsters[add_monster(1 + i, 1)].dead = 1;
    for (std::int32_t i = 0; i < outcome.alive; ++i) add_monster(1 + i, 20);
    monsters_killed = outcome.killed_in_game;
    score = outcome.score;
  }

  bool bonus() const { return GetParam().score_after != GetParam().score; }
};

// Stopped while the first row of stars waits: the points and the status line
// are already given and the message stands on row 25.
TEST_P(Outcome, ShowsItsMessageAndPointsWhileTheWipeRuns) {
  clear_the_level();
  headless::stop_after(0.01);
  ASSERT_EQ(run_game_code([] { check_level_clear(); }).outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(1), std::string(40, '*'));
  EXPECT_TRUE(blank_row(2)) << "the wipe has only begun";
  EXPECT_EQ(headless::row_text(25), message_row(GetParam().message));
  EXPECT_EQ(score, GetParam().score_after);
  EXPECT_EQ(lives, GetParam().lives_after);
  if (bonus()) {
    EXPECT_EQ(headless::row_text(23).substr(1, 38), status_line(GetParam().lives_after, bombs_left, score));
  } else {
    EXPECT_TRUE(blank_row(23)) << "no bonus, no new status line";
  }
}

TEST_P(Outcome, EndsTheLevelWithTheScreenBlank) {
  clear_the_level();
  std::int32_t answer = -1;
  ASSERT_EQ(run_game_code([&] { answer = check_level_clear(); }).outcome, GameRun::returned);
  EXPECT_EQ(answer, 1);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(blank_row(row)) << "row " << row;
  EXPECT_EQ(level, GetParam().level) << "the frame loop raises the level, not the check";
  EXPECT_EQ(score, GetParam().score_after);
  EXPECT_EQ(lives, GetParam().lives_after);
}

// Start scores below a multiple of 500 show the bonus coming in 5-point
// steps: a single lump would jump past the multiple without its life.
INSTANTIATE_TEST_SUITE_P(
    Cases, Outcome,
    ::testing::Values(OutcomeCase{"PacifistAtLevel1", 1, 4, 0, 0, 480, 505, 4, "Pacifist bonus +25!"},
                      OutcomeCase{"PacifistAtLevel4", 4, 9, 0, 0, 410, 510, 4, "Pacifist bonus +100!"},
                      OutcomeCase{"PerfectClearAtLevel3", 3, 0, 7, 7, 120, 170, 3, "Perfect clear +50!"},
                      OutcomeCase{"PerfectClearAcross500", 3, 0, 7, 7, 480, 530, 4, "Perfect clear +50!"},
                      OutcomeCase{"NoPacifistOnceAMonsterDiedInTheGame", 5, 10, 0, 2, 300, 300, 3, "Level cleared!"},
                      OutcomeCase{"OneLiveMonsterSpoilsThePerfectClear", 3, 1, 6, 6, 300, 300, 3, "Level cleared!"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(LevelClear, TheWipeGivesEveryRowItsOwnColour) {
  empty_level(2, 20, 10);
  monsters_killed = 1;
  add_monster(1, 1);
  seed_random(7);
  headless::stop_after(1.0);  // about 19 rows of stars, none blanked yet
  ASSERT_EQ(run_game_code([] { check_level_clear(); }).outcome, GameRun::stopped);
  std::vector<int> colours;
  for (int row = 1; row <= 12; ++row) {
    ASSERT_EQ(headless::row_text(row), std::string(40, '*')) << "row " << row;
    colours.push_back(headless::cell(row, 1).color);
    EXPECT_GE(colours.back(), 1);
    EXPECT_LE(colours.back(), 15);
  }
  EXPECT_NE(std::count(colours.begin(), colours.end(), colours.front()), 12) << "not one colour for all";
}

// A whole level 1 played by a key script. The headless clock's start time
// seeds the generator, so setup_level run alone at the same clock shows the
// layout play_level will build; the script is planned on it up front.
//
// The monsters would spoil a planned walk once they move, so the walk is kept
// short: a fine clock step and closely spaced keys end it well inside the
// first 0.4 s of play, before the monster clock can fire.
constexpr double start_clock = 1000.0;
constexpr double clock_step = 0.0001;  // a frame reads the clock twice
constexpr double first_key_at = start_clock + 0.5;
constexpr double key_spacing = 0.0005;  // over two frames a key: the queue never fills

struct Cell {
  std::int32_t x;
  std::int32_t y;
  bool operator==(const Cell&) const = default;
};

struct Layout {
  Cell hero;
  std::vector<Cell> food;
  std::vector<Cell> monsters;
};

Layout layout_at_start() {
  headless::reset(start_clock);
  reset_state();
  start_new_game();
  setup_level();
  Layout layout{{player_x, player_y}, {}, {}};
  for (const FoodItem& item : food) layout.food.push_back({item.x, item.y});
  for (const Monster& monster : ::monsters) layout.monsters.push_back({monster.x, monster.y});
  headless::reset(start_clock);
  reset_state();
  start_new_game();
  return layout;
}

bool inside(Cell cell) { return cell.x >= 1 && cell.x <= field_width && cell.y >= 1 && cell.y <= field_height; }

struct Step {
  std::int32_t dx;
  std::int32_t dy;
  std::string key;
};

const std::array<Step, 4> steps = {
    {{0, -1, headless::up()}, {-1, 0, headless::left()}, {1, 0, headless::right()}, {0, 1, headless::down()}}};

// The keys of the shortest walk from `from` to the nearest cell in `targets`
// around the monsters; empty when none can be reached.
std::vector<std::string> walk_to_nearest(Cell from, const std::vector<Cell>& targets, const std::vector<Cell>& monsters,
                                         Cell& reached) {
  std::array<std::array<int, field_height + 1>, field_width + 1> came_by{};  // step index + 1; 0 unvisited
  std::deque<Cell> queue{from};
  came_by[from.x][from.y] = -1;
  while (!queue.empty()) {
    const Cell here = queue.front();
    queue.pop_front();
    if (std::find(targets.begin(), targets.end(), here) != targets.end()) {
      reached = here;
      std::vector<std::string> keys;
      for (Cell at = here; !(at == from);) {
        const Step& step = steps[came_by[at.x][at.y] - 1];
        keys.insert(keys.begin(), step.key);
        at = {at.x - step.dx, at.y - step.dy};
      }
      return keys;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Cell next{here.x + steps[i].dx, here.y + steps[i].dy};
      if (!inside(next) || came_by[next.x][next.y] != 0) continue;
      if (std::find(monsters.begin(), monsters.end(), next) != monsters.end()) continue;
      came_by[next.x][next.y] = static_cast<int>(i) + 1;
      queue.push_back(next);
    }
  }
  return {};
}

// Nearest item first; an item walked over on the way is eaten on the way.
struct Script {
  std::vector<std::string> keys;
  Cell last_item;
};

Script eat_everything(const Layout& layout) {
  Script script{{}, layout.hero};
  std::vector<Cell> left = layout.food;
  Cell hero = layout.hero;
  while (!left.empty()) {
    Cell reached{};
    const std::vector<std::string> keys = walk_to_nearest(hero, left, layout.monsters, reached);
    if (keys.empty()) return {};
    for (const std::string& key : keys) {
      const Step& step = *std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.key == key; });
      hero = {hero.x + step.dx, hero.y + step.dy};
      std::erase(left, hero);
      script.keys.push_back(key);
    }
    script.last_item = reached;
  }
  return script;
}

double last_key_at(const Script& script) {
  return first_key_at + static_cast<double>(script.keys.size() - 1) * key_spacing;
}

// Types the script: its first key also starts the level, and a last key
// follows it that no frame of this level may take.
void type_script(const Script& script) {
  headless::set_clock_step(clock_step);
  for (std::size_t i = 0; i < script.keys.size(); ++i) {
    headless::type_at(first_key_at + static_cast<double>(i) * key_spacing, script.keys[i]);
  }
  headless::type_at(last_key_at(script) + key_spacing, "Z");
}

class ScriptedLevel : public LevelClear {
 protected:
  void SetUp() override {
    LevelClear::SetUp();
    layout = layout_at_start();
    script = eat_everything(layout);
    ASSERT_FALSE(script.keys.empty()) << "every item can be reached around the monsters";
    ASSERT_LT(last_key_at(script) - first_key_at, monster_pace) << "the walk ends before any monster steps";
    type_script(script);
  }

  Layout layout;
  Script script;
};

TEST_F(ScriptedLevel, EatsAllFoodOfLevel1AndReachesLevel2) {
  ASSERT_EQ(layout.food.size(), 10u);
  ASSERT_EQ(run_game_code(play_level).outcome, GameRun::returned);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(level_over, 1);
  EXPECT_EQ(food_eaten, 10);
  for (const FoodItem& item : food) EXPECT_EQ(item.eaten, 1);
  EXPECT_EQ(score, 10 * 5 + 25) << "ten items and the pacifist bonus";
  EXPECT_EQ(lives, 3);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(blank_row(row)) << "row " << row;
  EXPECT_EQ(headless::keys_waiting(), 1) << "the level ended in the frame that ate the last item";

  // The next level is laid out larger; its start waits for a key.
  ASSERT_EQ(run_game_code(play_level).outcome, GameRun::stopped);
  EXPECT_EQ(food.last(), 12);
  EXPECT_EQ(::monsters.last(), 6);
  EXPECT_EQ(bombs_left, 1);
  EXPECT_EQ(headless::row_text(1).substr(14, 11), "\xB9 Level 2 \xCC");
  EXPECT_EQ(glyphs_on_screen(glyph::food), 12);
  EXPECT_EQ(glyphs_on_screen(glyph::monster), 6);
}

// Stopped just after the last key: the hero stands drawn on the last item's
// cell while the first row of stars waits and the bonus message shows.
TEST_F(ScriptedLevel, TheLastItemEndsTheLevelAfterTheHeroIsDrawnOnIt) {
  headless::stop_at(last_key_at(script) + 0.01);
  ASSERT_EQ(run_game_code(play_level).outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(1), std::string(40, '*'));
  EXPECT_EQ(field_cell(script.last_item.x, script.last_item.y).code, glyph::hero);
  EXPECT_EQ(player_x, script.last_item.x);
  EXPECT_EQ(player_y, script.last_item.y);
  EXPECT_EQ(headless::row_text(25), message_row("Pacifist bonus +25!"));
  EXPECT_EQ(level, 1) << "still inside the clearing frame";
}

}  // namespace
