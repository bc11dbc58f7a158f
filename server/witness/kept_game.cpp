/*
 * Rebuilds a game's text, line count and arrivals from its chunks in one pass. The running line
 * count decides what each chunk adds: lines held already are cut from its front, and a gap stops
 * the pass. The joined text's last line then tells whether the game ended.
 */
#include "server/witness/kept_game.h"

#include <algorithm>

namespace witness {

int count_lines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

bool ends_game(std::string_view text) {
  // The search starts before the closing line end: in "a\nend x\n" it runs back from index 6 and
  // finds the one at 1.
  const std::size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  const std::string_view final_line = text.substr(last == std::string_view::npos ? 0 : last + 1);
  return final_line.rfind("end ", 0) == 0;
}

KeptGame read_back(const store::LiveGame& game) {
  KeptGame kept;
  std::int64_t before_ms = game.began_ms;  // when the chunk before arrived
  std::int64_t break_ms = 0;               // the allowance of the catch-up under way
  for (const store::LiveLines& chunk : game.chunks) {
    const auto from = chunk.from_line;
    if (from > kept.lines + 1) break;  // a gap: nothing after it counts
    std::string_view text = chunk.lines;
    const int in_chunk = count_lines(text);
    for (std::int64_t held = kept.lines - from + 1; held > 0 && !text.empty(); --held) {
      text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
    }
    if (!chunk.catching_up) {
      break_ms = 0;
    } else if (break_ms == 0) {
      // Set once per catch-up, and at least 1, since 0 means none is under way.
      break_ms =
          std::clamp<std::int64_t>(chunk.arrived_ms - before_ms, 1, std::max<std::int64_t>(1, game.longest_break_ms));
    }
    before_ms = chunk.arrived_ms;
    kept.last_ms = chunk.arrived_ms;
    kept.arrivals.push_back(pace::Arrival{static_cast<int>(from) + in_chunk - 1, chunk.arrived_ms, break_ms});
    if (text.empty()) continue;
    kept.text += text;
    kept.lines += count_lines(text);
  }
  kept.ended = !kept.text.empty() && ends_game(kept.text);
  return kept;
}

}  // namespace witness
