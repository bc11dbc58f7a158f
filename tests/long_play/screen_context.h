// Where the game stands, told from what the screen shows when it reads a
// key: the driver answers each place as a player would.
#pragma once

#include <string>

namespace long_play {

enum class Context {
  title,          // "Press any key to begin."
  level_prompt,   // the level drawn, "(Press any key to begin)"
  frame,          // playing: the frame loop reads its key
  quit_question,  // "Are you sure? (Y/N)"
  game_over,      // "Go back for more? (Y/N)"
  other,
};

Context screen_context();

// A row's text as headless::row_text gives it, read again only once the
// screen has changed: the driver looks at the same rows every frame.
const std::string& row_shown(int row);

}  // namespace long_play
