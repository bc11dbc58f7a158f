/*
 * Keeps one entry per client address, with its open connections and its recent submit times, and
 * drops the entry when a connection ends and leaves neither.
 */
#include "server/http/address_book.h"

#include <algorithm>

namespace {

constexpr std::chrono::seconds window{60};

}  // namespace

std::shared_ptr<void> AddressBook::connect(const std::string& address) {
  Entry& entry = entries_[address];
  if (connections_each_ > 0 && entry.connections >= connections_each_) return nullptr;
  ++entry.connections;
  // The pointer owns nothing; its deleter does the work. It keeps a raw this, so the book must
  // outlive the tokens.
  return std::shared_ptr<void>(static_cast<void*>(this), [this, address](void*) {
    --entries_[address].connections;
    forget_if_unused(address);
  });
}

int AddressBook::submit(const std::string& address, std::chrono::steady_clock::time_point now) {
  if (submits_a_minute_ <= 0) return 0;
  Entry& entry = entries_[address];
  while (!entry.submits.empty() && now - entry.submits.front() >= window) entry.submits.pop_front();
  if (static_cast<int>(entry.submits.size()) >= submits_a_minute_) {
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(entry.submits.front() + window - now);
    // The cast drops the fraction, so one is added: 12.4 s left gives 13.
    return std::max(1, static_cast<int>(wait.count()) + 1);
  }
  entry.submits.push_back(now);
  return 0;
}

void AddressBook::forget_if_unused(const std::string& address) {
  const auto found = entries_.find(address);
  // Remembered submits keep the entry, or reconnecting would clear the limit.
  if (found != entries_.end() && found->second.connections == 0 && found->second.submits.empty()) {
    entries_.erase(found);
  }
}
