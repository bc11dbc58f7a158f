// Secrets and fingerprints, by libsodium: a player's token is 32 random
// bytes shown once; the server keeps only its hash. A recording is known
// by its hash, the unique key that ranks it once.
#pragma once

#include <string>
#include <string_view>

namespace tokens {

// Once, before any other call; false when libsodium cannot start.
bool start();
std::string fresh_token();                 // 64 hex digits
std::string hash(std::string_view bytes);  // BLAKE2b-256, 64 hex digits

}  // namespace tokens
