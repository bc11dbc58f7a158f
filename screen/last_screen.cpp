#include "screen/last_screen.h"

#include <algorithm>

#include "screen/cells.h"

namespace last_screen {
namespace {

// What the last screen stays up for when no key comes.
constexpr double hold_seconds = 15;

int color_of(const std::string& line, bool first) {
  if (first) return line == "WITNESSED" ? 10 : 12;
  if (line.starts_with("http://") || line.starts_with("ws://")) return 11;
  if (line.starts_with("(")) return 7;
  return 15;
}

}  // namespace

void show(const std::vector<std::string>& lines, const FrontEnd& own) {
  cells::clear();
  const int count = static_cast<int>(std::min<std::size_t>(lines.size(), cells::rows));
  const int top = std::max(1, (cells::rows - count) / 2 + 1);
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int width = static_cast<int>(line.size());
    // A line of the whole width (an address, say) starts at the left and
    // may run on to the next row.
    cells::locate(top + i, width >= cells::columns ? 1 : (cells::columns - width) / 2 + 1);
    cells::set_color(color_of(line, i == 0));
    cells::print(line, false);
  }
  own.rest_begins();
}

void hold(std::vector<std::string> lines, const FrontEnd& own) {
  lines.push_back("");
  lines.push_back("(Press any key)");
  show(lines, own);
  while (!own.read_key().empty()) {
  }
  own.rest(own.clock_seconds() + hold_seconds, true);
}

}  // namespace last_screen
