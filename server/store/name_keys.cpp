/*
 * Decides afresh which key each player holds, lower ids choosing first, and makes the keys held in
 * passing.
 */
#include "server/store/name_keys.h"

#include <algorithm>
#include <set>

#include "server/names/names.h"

namespace store {

std::vector<KeyedName> rekeyed(std::vector<KeyedName> players) {
  std::sort(players.begin(), players.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  std::set<std::string> taken;
  for (KeyedName& player : players) {
    std::string key = names::key(player.name);
    // If ids 3 and 8 both now give "bob", 3 takes it and 8 keeps its old key.
    if (taken.contains(key)) key = player.key;
    if (taken.contains(key)) key = player.key + " #" + std::to_string(player.id);
    taken.insert(key);
    player.key = key;
  }
  return players;
}

std::string passing_key(std::int64_t id) { return "\x01#" + std::to_string(id); }

}  // namespace store
