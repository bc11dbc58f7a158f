/*
 * Makes tokens and hashes with libsodium and hands both out as lower-case hex.
 */
#include "server/tokens.h"

#include <sodium.h>

namespace tokens {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing zero byte: 32 bytes need 65 characters, and pop_back
  // leaves 64.
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

}  // namespace

// sodium_init returns 1 when it has already run, which counts as success.
bool start() { return sodium_init() >= 0; }

std::string fresh_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

std::string hash(std::string_view bytes) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  return hex(digest, sizeof digest);
}

}  // namespace tokens
