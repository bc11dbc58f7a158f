// What a witnessed game's client sends (docs/server-api.md, "Witnessed
// play"), parsed once into types: the socket acts on a Hello or Lines and
// answers an Invalid with its words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace witness_messages {

struct Hello {
  std::string token;
  std::string game;  // "" for a new game
  std::optional<std::int64_t> daily;
};
struct Lines {
  std::int64_t from;  // >= 1
  std::string lines;  // whole, each ending in '\n'
  // What the game shows, for the list of games in play; the verdict proves
  // the real figures. Absent, or not whole numbers of 0 and more: nullopt.
  std::optional<std::int64_t> level = std::nullopt, score = std::nullopt;
};
struct Invalid {
  std::string why;  // for the player
};
using Message = std::variant<Hello, Lines, Invalid>;

// Before the hello only a Hello is valid, after it only Lines.
Message parse(std::string_view text, bool said_hello);

}  // namespace witness_messages
