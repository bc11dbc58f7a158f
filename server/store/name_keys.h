// The players' name keys made again when the key changes (a migration): both
// engines hand over their players and write back what this decides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct KeyedName {
  std::int64_t id;
  std::string name, key;
};

// In id order, each player takes names::key(name); a later player whose new
// key an earlier one took keeps the key it had (and, should that be taken
// too, the old key marked with its id), so that no existing player is lost.
// Returns the players with their keys.
std::vector<KeyedName> rekeyed(std::vector<KeyedName> players);

// A key no name makes, unique per player: held while the keys are rewritten
// so that the unique index never sees two players on one key.
std::string passing_key(std::int64_t id);

}  // namespace store
