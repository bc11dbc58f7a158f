/*
 * Turns an address into a Choice, a Choice into a store query, and a Choice back into an address.
 * What address() leaves out is what read() fills in by default, so a link built from a changed
 * copy of a choice reads back as that choice. read() also does the checks that query_of() relies
 * on.
 */
#include "server/board/board_choice.h"

#include <charconv>
#include <vector>

#include "server/periods.h"

namespace board_choice {

std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be the text's end, or "12a" would pass as 12. A minus is parsed, so "-5" is
  // dropped by its value. The cap of 15 digits leaves room to add to the result without overflow.
  if (text.empty() || text.size() > 15 || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

const char* tab_text(Tab tab) {
  switch (tab) {
    case Tab::witnessed:
      return "witnessed";
    case Tab::daily:
      return "daily";
    case Tab::recorded:
      break;
  }
  return "recorded";
}

std::variant<Choice, std::string> read(const http_server::Target& target) {
  Choice choice;
  if (const auto board = target.get("board")) {
    if (*board != "witnessed" && *board != "daily" && *board != "recorded") {
      return std::string("The board is witnessed, daily or recorded.");
    }
    choice.tab = *board == "witnessed" ? Tab::witnessed : *board == "daily" ? Tab::daily : Tab::recorded;
  }
  choice.period = target.get("period").value_or("all");
  // The time 0 is arbitrary: only whether the period is known matters here.
  if (!periods::since(choice.period, 0)) return std::string("The period is today, week or all.");
  const std::string runs = target.get("runs").value_or("best");
  if (runs != "best" && runs != "all") return std::string("Runs are best (each player's) or all.");
  choice.best = runs == "best";
  if (const auto offset = target.get("offset")) {
    choice.offset = whole_number(*offset);
    if (!choice.offset) return std::string("The offset is a whole number.");
  }
  if (const auto day = target.get("day")) {
    choice.day = whole_number(*day);
    if (!choice.day) return std::string("The day is a day number.");
  }
  // An empty name counts as no name, so no player is looked for.
  if (const auto me = target.get("me"); me && !me->empty()) choice.me = *me;
  return choice;
}

std::int64_t day_of(const Choice& choice, std::int64_t now_ms) { return choice.day.value_or(periods::day_of(now_ms)); }

store::Query query_of(const Choice& choice, Tab tab, std::int64_t now_ms) {
  store::Query query;
  query.limit = store::page_size;
  query.offset = choice.offset.value_or(0);
  // The daily takes its day alone; the period and the best-run setting have no effect on it.
  if (tab == Tab::daily) {
    // A player's first daily game of the day is the one ranked: one row each.
    query.board = store::Board::witnessed;
    query.daily = day_of(choice, now_ms);
    query.best_per_player = false;
    return query;
  }
  query.board = tab == Tab::witnessed ? store::Board::witnessed : store::Board::recorded;
  // Dereferenced without a test because read() has refused unknown periods. A Choice made by other
  // means must hold a known one.
  query.since = *periods::since(choice.period, now_ms);
  query.best_per_player = choice.best;
  return query;
}

std::string encode(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // char may be signed, and a negative byte shifted right would index before the table. The two
    // bytes C3 A9 come out as %C3%A9.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

std::string player_address(const std::string& name) {
  // Encoding leaves dots as they are, and a browser would resolve "/players/.." to another path,
  // so these names go in the query.
  if (name.find('/') != std::string::npos || name == "." || name == "..") return "/players?name=" + encode(name);
  return "/players/" + encode(name);
}

std::string address(const Choice& choice) {
  std::vector<std::string> parts;
  if (choice.tab) parts.push_back(std::string("board=") + tab_text(*choice.tab));
  if (choice.tab == Tab::daily) {
    if (choice.day) parts.push_back("day=" + std::to_string(*choice.day));
  } else {
    // The period is written even when it is the default, while runs appears only when it differs
    // from best.
    parts.push_back("period=" + choice.period);
    if (!choice.best) parts.push_back("runs=all");
  }
  if (choice.offset) parts.push_back("offset=" + std::to_string(*choice.offset));
  if (choice.me) parts.push_back("me=" + encode(*choice.me));
  std::string out = "/scores";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "&" : "?") + parts[i];
  return out;
}

}  // namespace board_choice
