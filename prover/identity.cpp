#include "prover/identity.h"

#include <cstring>

namespace identity {

// Each answer is a tag and its value: `n` for no key; `k`, the key's length
// and bytes; `c`, the reading's step from the last one (the first from 0),
// zigzagged and in 7-bit groups, since most are a millisecond or none. The
// command comes first, with its length.
Answers::Answers(const std::string& command) {
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES);
  const std::uint32_t length = static_cast<std::uint32_t>(command.size());
  add(reinterpret_cast<const char*>(&length), sizeof length);
  add(command.data(), command.size());
}

void Answers::add(const char* bytes, std::size_t size) {
  if (used_ + size > sizeof pending_) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(pending_), used_);
    used_ = 0;
  }
  if (size > sizeof pending_) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes), size);
    return;
  }
  std::memcpy(pending_ + used_, bytes, size);
  used_ += size;
}

void Answers::settle_reading() {
  if (!reading_held_) return;
  reading_held_ = false;
  const std::uint64_t step = static_cast<std::uint64_t>(held_ms_) - static_cast<std::uint64_t>(last_ms_);
  last_ms_ = held_ms_;
  std::uint64_t zigzag = (step << 1) ^ (0 - (step >> 63));
  char bytes[12] = {'c'};
  std::size_t size = 1;
  do {
    bytes[size++] = static_cast<char>((zigzag & 0x7f) | (zigzag > 0x7f ? 0x80 : 0));
    zigzag >>= 7;
  } while (zigzag != 0);
  add(bytes, size);
}

void Answers::key(const std::string& key) {
  settle_reading();
  if (key.empty()) {
    add("n", 1);
    return;
  }
  const char head[2] = {'k', static_cast<char>(key.size())};
  add(head, sizeof head);
  add(key.data(), key.size());
}

void Answers::reading(std::int64_t milliseconds) {
  settle_reading();
  reading_held_ = true;
  held_ms_ = milliseconds;
}

std::string Answers::hash() {
  reading_held_ = false;
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(pending_), used_);
  used_ = 0;
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&state_, digest, sizeof digest);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace identity
