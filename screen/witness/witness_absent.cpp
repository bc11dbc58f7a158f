// Builds without Boost.Beast (Windows): --witness says it is not there.
#include "screen/witness/witness_client.h"

namespace witness_client {

std::string prepare(const std::string&, const std::string&, const std::string&) {
  return "--witness is not in this build";
}
bool active() { return false; }
std::optional<std::int64_t> open(std::optional<std::int64_t>) { return std::nullopt; }
void lines(const std::string&) {}
Ending finish() { return {}; }

}  // namespace witness_client
