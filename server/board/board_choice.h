// What a board page is asked for, read from its address, and the address
// of each other choice (the tabs, the pages, a player's page): plain links,
// so that the board works without script.
//
//   /scores?board=witnessed|daily|recorded&period=today|week|all&runs=best|all&offset=N&day=DAY&me=NAME
//
// Without a board, /scores shows the top of every board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/http/target.h"
#include "server/store/store.h"

namespace board_choice {

enum class Tab { witnessed, daily, recorded };

struct Choice {
  std::optional<Tab> tab;              // nullopt: every board's top
  std::string period = "all";          // witnessed and recorded: today, week or all
  bool best = true;                    // each player's best run; false: every run
  std::optional<std::int64_t> offset;  // nullopt: the first page, or me's
  std::optional<std::int64_t> day;     // the daily's day; nullopt: today's
  std::optional<std::string> me;       // the player whose rows are marked
};

// The choice, or why the address asks for none ("board is ...").
std::variant<Choice, std::string> read(const http_server::Target& target);
// The store's query of the choice's board (or of `tab`), at `now_ms`; a
// page of store::page_size.
store::Query query_of(const Choice& choice, Tab tab, std::int64_t now_ms);
// The day a daily choice shows.
std::int64_t day_of(const Choice& choice, std::int64_t now_ms);

std::string address(const Choice& choice);

// A whole number of at most 15 digits (no sign), or nullopt.
std::optional<std::int64_t> whole_number(std::string_view text);
// Percent-encoded, all but the unreserved characters, for a path segment
// or a query's value.
std::string encode(std::string_view text);
// A player's page: /players/NAME, or /players?name=NAME for a name a path
// cannot hold ("a/b", "..").
std::string player_address(const std::string& name);
const char* tab_text(Tab tab);  // "witnessed", "daily", "recorded"

}  // namespace board_choice
