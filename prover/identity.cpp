#include "prover/identity.h"

#include <sodium.h>

#include <cstring>

namespace identity {

// Each answer is a tag and its value: `k`, the key's length and bytes; `c`,
// the reading's eight bytes. The command comes first, with its length.
Answers::Answers(const std::string& command) {
  canonical_.reserve(1 << 16);
  const std::uint32_t length = static_cast<std::uint32_t>(command.size());
  canonical_.append(reinterpret_cast<const char*>(&length), sizeof length);
  canonical_ += command;
}

void Answers::key(const std::string& key) {
  canonical_ += 'k';
  canonical_ += static_cast<char>(key.size());
  canonical_ += key;
}

void Answers::reading(std::int64_t milliseconds) {
  last_reading_at_ = canonical_.size();
  canonical_ += 'c';
  char bytes[sizeof milliseconds];
  std::memcpy(bytes, &milliseconds, sizeof milliseconds);
  canonical_.append(bytes, sizeof bytes);
}

void Answers::drop_last_reading() {
  if (last_reading_at_ != std::string::npos) canonical_.resize(last_reading_at_);
  last_reading_at_ = std::string::npos;
}

std::string Answers::hash() const {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(canonical_.data()),
                     canonical_.size(), nullptr, 0);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace identity
