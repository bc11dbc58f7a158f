// The game's own glyphs where the terminal's locale cannot show them: each
// kind of thing keeps a stand-in of its own, and the title still reads.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "game/bombs.h"
#include "game/cell_redraw.h"
#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/cp437.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

// What a glyph looks like with stand-ins: its line piece where the terminal
// draws lines, else its text; and its text where it draws none.
std::pair<cp437::Line, char> drawn_with_lines(int code) {
  const cp437::StandIn stand_in = cp437::stand_ins[code];
  return {stand_in.line, stand_in.line == cp437::Line::none ? stand_in.text : '\0'};
}
char drawn_without_lines(int code) { return cp437::stand_ins[code].text; }

int code_at(std::int32_t x, std::int32_t y) { return static_cast<unsigned char>(field_cell(x, y).code); }

class StandIns : public GameTest {
 protected:
  // The codes the game draws for each kind of thing, read from the screen
  // of a level 1 with food, a monster, the hero and a bomb that goes off.
  std::map<std::string, std::set<int>> game_glyphs() {
    std::map<std::string, std::set<int>> kinds;
    empty_level(1, 20, 10);
    add_food(5, 5);
    add_monster(30, 15);
    draw_frame();
    draw_items();
    for (int row = 1; row <= cells::rows; ++row) {
      for (int column = 1; column <= cells::columns; ++column) {
        const cells::Cell cell = headless::cell(row, column);
        if (cell.color == colour::cyan && cell.code != ' ')
          kinds["frame"].insert(static_cast<unsigned char>(cell.code));
      }
    }
    kinds["hero"].insert(code_at(20, 10));
    kinds["food"].insert(code_at(5, 5));
    kinds["monster"].insert(code_at(30, 15));
    bombs[1] = Bomb{10, 10, 3};
    draw_fuse(bombs[1]);
    for (int tick = 1; tick <= 3; ++tick) {
      kinds["bomb " + std::to_string(bombs[1].fuse)].insert(code_at(10, 10));
      tick_bombs();
    }
    kinds["blast"].insert(code_at(11, 11));
    return kinds;
  }
};

TEST_F(StandIns, TheGamesGlyphsAreWhatTheTestThinks) {
  const auto kinds = game_glyphs();
  EXPECT_EQ(kinds.size(), 8u) << "frame, hero, food, monster, three digits, blast";
  EXPECT_EQ(kinds.at("frame").size(), 11u) << "four corners, two tees, the title's two tees, three lines";
  EXPECT_EQ(field_cell(11, 11).color, colour::red) << "the blast";
}

// No two kinds of thing share a stand-in, whether the terminal draws lines
// or not; the frame's pieces are all lines.
TEST_F(StandIns, EveryKindOfThingLooksItsOwn) {
  const auto kinds = game_glyphs();
  std::map<std::pair<cp437::Line, char>, std::string> with_lines;
  std::map<char, std::string> without_lines;
  for (const auto& [kind, codes] : kinds) {
    for (const int code : codes) {
      SCOPED_TRACE(testing::Message() << kind << ", code 0x" << std::hex << code);
      const auto [line_owner, new_line] = with_lines.emplace(drawn_with_lines(code), kind);
      EXPECT_EQ(line_owner->second, kind) << "looks like " << line_owner->second;
      const auto [text_owner, new_text] = without_lines.emplace(drawn_without_lines(code), kind);
      EXPECT_EQ(text_owner->second, kind) << "looks like " << text_owner->second << " without lines";
      EXPECT_EQ(kind == "frame", cp437::stand_ins[code].line != cp437::Line::none);
    }
  }
}

TEST_F(StandIns, KeepTheirMeaning) {
  const auto kinds = game_glyphs();
  const std::pair<const char*, char> meant[] = {
      {"hero", '@'}, {"food", '%'}, {"monster", 'M'}, {"blast", '*'}, {"bomb 3", '3'}, {"bomb 2", '2'}, {"bomb 1", '1'},
  };
  for (const auto& [kind, text] : meant) EXPECT_EQ(cp437::stand_ins[*kinds.at(kind).begin()].text, text) << kind;
}

// The title with every glyph shown by its stand-in.
TEST_F(StandIns, TheTitleReadsWithStandIns) {
  ASSERT_EQ(run_game_code(show_title).outcome, GameRun::stopped);
  const std::pair<int, const char*> rows[] = {
      {4, "Control Pelto @ with the arrow keys."},
      {6, "Eat all the food % to advance. (5 pts)"},
      {7, "Watch out for the monsters M. (10 pts)"},
  };
  for (const auto& [row, text] : rows) {
    std::string shown;
    for (const char code : headless::row_text(row)) shown += drawn_without_lines(static_cast<unsigned char>(code));
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), text);
  }
}

}  // namespace
