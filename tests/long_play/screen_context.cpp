/*
 * Tells where the game stands by matching the text of screen rows 1, 23 and 25, with level_over as
 * the last test before a frame is reported. Rows come through a cache that holds for one screen
 * version, so asking again on an unchanged screen reads nothing twice. A screen that fits no case
 * gives Context::other.
 */
#include "tests/long_play/screen_context.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/state.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"

namespace long_play {
namespace {

bool begins(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// The reference points into the static cache, and the first call after a screen change empties
// every row of it.
const std::string& row_shown(int row) {
  static std::uint64_t version = 0;
  static std::array<std::optional<std::string>, cells::rows + 1> rows;
  if (cells::version() != version) {
    version = cells::version();
    rows.fill(std::nullopt);
  }
  auto& text = rows.at(static_cast<std::size_t>(row));
  if (!text) text = headless::row_text(row);
  return *text;
}

Context screen_context() {
  const std::string& top = row_shown(1);
  if (begins(top, "Gulpquest")) return Context::title;
  if (begins(top, "Well, you've killed Pelto.")) return Context::game_over;
  if (row_shown(23).find("Lives: ") == std::string::npos) return Context::other;
  const std::string message = trimmed(row_shown(25));
  if (message == "(Press any key to begin)") return Context::level_prompt;
  if (message == "Are you sure? (Y/N)") return Context::quit_question;
  if (message.empty() && level_over == 0) return Context::frame;
  return Context::other;
}

}  // namespace long_play
