/*
 * Turns one JSON text into a typed message, or an Invalid with the reason. Whether the hello was
 * said picks the single form tried, so each message is judged by that form's rules alone. A bad
 * required field refuses the message, while a bad level or score is merely left out.
 */
#include "server/witness/messages.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace witness_messages {
namespace {

using nlohmann::json;

Message hello(const json& message) {
  const auto token = message.find("token");
  if (token == message.end() || !token->is_string()) return Invalid{"the first message holds the token"};
  Hello parsed{token->get<std::string>(), "", std::nullopt};
  // A missing or null id leaves the empty string, which stands for a new game.
  if (const auto game = message.find("game"); game != message.end() && !game->is_null()) {
    if (!game->is_string()) return Invalid{"\"game\" is the id of a game the server began"};
    parsed.game = game->get<std::string>();
  }
  if (const auto daily = message.find("daily"); daily != message.end() && !daily->is_null()) {
    // The unsigned test turns away negatives and fractions; the upper bound keeps the signed
    // conversion below from wrapping.
    if (!daily->is_number_unsigned() ||
        daily->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Invalid{"\"daily\" is a day number"};
    }
    parsed.daily = daily->get<std::int64_t>();
  }
  return parsed;
}

Message lines(const json& message) {
  const auto from = message.find("from");
  const auto text = message.find("lines");
  if (from == message.end() || !from->is_number_integer() || text == message.end() || !text->is_string()) {
    return Invalid{"a message of lines holds \"from\" and \"lines\""};
  }
  // A "from" past any line a recording can hold is a gap as well.
  if (from->is_number_unsigned() &&
      from->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Invalid{"lines are missing before line " + from->dump()};
  }
  const std::int64_t first = from->get<std::int64_t>();
  if (first < 1) return Invalid{"lines are missing before line " + std::to_string(first)};
  std::string whole = text->get<std::string>();
  // Lines are counted by their line ends, so a last line without one would go uncounted.
  if (whole.empty() || whole.back() != '\n') return Invalid{"lines are sent whole, each with its line end"};
  const auto figure = [&](const char* name) -> std::optional<std::int64_t> {
    const auto found = message.find(name);
    // 2^53 itself passes; -1, 2.5 or 2^53 + 1 gives nullopt and the message stays valid.
    if (found == message.end() || !found->is_number_unsigned() || found->get<std::uint64_t>() > (1ull << 53)) {
      return std::nullopt;
    }
    return found->get<std::int64_t>();
  };
  return Lines{first, std::move(whole), figure("level"), figure("score")};
}

}  // namespace

Message parse(std::string_view text, bool said_hello) {
  // With exceptions off, broken JSON comes back as a discarded value, which is no object and so
  // fails the next test.
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return Invalid{"a message that is not a JSON object"};
  return said_hello ? lines(message) : hello(message);
}

}  // namespace witness_messages
