// Builds without Boost.Beast (Windows): --witness says it is not there.
#include "screen/witness/witness_client.h"

namespace witness_client {

std::string prepare(const std::string&, const std::string&) { return "--witness is not in this build"; }
bool active() { return false; }
void begin() {}
void lines(const std::string&) {}
std::string finish() { return ""; }

}  // namespace witness_client
