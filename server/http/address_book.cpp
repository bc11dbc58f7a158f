/*
 * Keeps, for each address key, a count of open sockets and two allowances, submits and proving
 * time, that refill steadily over a minute. Every charge first finds the entry, then refills it to
 * the present, then takes from it. A limit of 0 or less switches that check off. Entries that hold
 * nothing worth remembering are swept out, which keeps the book within its bound.
 */
#include "server/http/address_book.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double minute_ms = 60'000.0;

// With 6 a minute and half a submit missing, 0.5 / 6 * 60 gives 5 seconds. Rounded up and at least
// 1, since 0 means go ahead.
int seconds_until(double missing, double whole) {
  // `whole` comes back each minute: a missing share takes its part of one.
  return std::max(1, static_cast<int>(std::ceil(missing / whole * 60.0)));
}

}  // namespace

// An IPv4 address mapped into IPv6 gets its plain IPv4 key, so both forms share one entry. Other
// IPv6 addresses keep their first 8 bytes, so a whole /64 counts as one.
std::string AddressBook::key_of(const boost::asio::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

// Gives up its own socket before taking the other's, and empties the other, so that each socket is
// given back once.
AddressBook::Seat& AddressBook::Seat::operator=(Seat&& other) noexcept {
  if (this != &other) {
    release();
    book_ = other.book_;
    key_ = std::move(other.key_);
    other.book_ = nullptr;
  }
  return *this;
}

void AddressBook::Seat::release() {
  if (book_) book_->leave(key_);
  book_ = nullptr;
}

// A fresh entry starts full. After that, 20 seconds at 6 a minute add 2, up to the whole; a
// negative span adds nothing.
double AddressBook::refill(Allowance& allowance, double whole, Clock::time_point now) {
  if (allowance.fresh) {
    allowance.fresh = false;
    allowance.left = whole;
  } else {
    const double ms = std::chrono::duration<double, std::milli>(now - allowance.at).count();
    allowance.left = std::min(whole, allowance.left + whole * std::max(0.0, ms) / minute_ms);
  }
  allowance.at = now;
  return allowance.left;
}

// True when a new entry would behave just the same: no sockets, and both allowances full. One in
// debt is kept, or forgetting it would cancel the debt.
bool AddressBook::unused(Entry& entry, Clock::time_point now) {
  if (entry.sockets > 0) return false;
  const bool submits_whole =
      limits_.submits_a_minute <= 0 || refill(entry.submits, limits_.submits_a_minute, now) >= limits_.submits_a_minute;
  const bool proving_whole = limits_.proving_ms_a_minute <= 0 ||
                             refill(entry.proving, static_cast<double>(limits_.proving_ms_a_minute), now) >=
                                 static_cast<double>(limits_.proving_ms_a_minute);
  return submits_whole && proving_whole;
}

void AddressBook::sweep(Clock::time_point now) {
  since_sweep_ = 0;
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    entry = unused(entry->second, now) ? entries_.erase(entry) : std::next(entry);
  }
}

// A known key is found before the bound is tested, so a full book still serves it. Null means full
// even after a sweep. Use the pointer before the next call, as a sweep may erase its entry.
AddressBook::Entry* AddressBook::find_or_add(const std::string& key, Clock::time_point now) {
  if (++since_sweep_ >= 4096) sweep(now);
  if (auto found = entries_.find(key); found != entries_.end()) return &found->second;
  if (entries_.size() >= limits_.most_addresses) {
    sweep(now);
    if (entries_.size() >= limits_.most_addresses) return nullptr;
  }
  return &entries_[key];
}

std::optional<AddressBook::Seat> AddressBook::seat(const std::string& key) {
  if (limits_.sockets_total > 0 && sockets_ >= limits_.sockets_total) return std::nullopt;
  Entry* entry = find_or_add(key, Clock::now());
  if (!entry) return std::nullopt;
  if (limits_.sockets_each > 0 && entry->sockets >= limits_.sockets_each) return std::nullopt;
  ++entry->sockets;
  ++sockets_;
  return Seat(this, key);
}

// The entry outlives its sockets until the allowances are full again, so reconnecting does not
// renew them.
void AddressBook::leave(const std::string& key) {
  --sockets_;
  const auto found = entries_.find(key);
  if (found == entries_.end()) return;
  --found->second.sockets;
  if (unused(found->second, Clock::now())) entries_.erase(found);
}

// Takes one submit and returns 0, or takes nothing and returns the seconds to wait.
int AddressBook::submit(const std::string& key, Clock::time_point now) {
  if (limits_.submits_a_minute <= 0) return 0;
  Entry* entry = find_or_add(key, now);
  if (!entry) return 60;
  const double whole = limits_.submits_a_minute;
  const double left = refill(entry->submits, whole, now);
  if (left < 1.0) return seconds_until(1.0 - left, whole);
  entry->submits.left = left - 1.0;
  return 0;
}

// Answers like submit but takes nothing and adds no entry for an unknown key.
int AddressBook::submit_wait(const std::string& key, Clock::time_point now) {
  if (limits_.submits_a_minute <= 0) return 0;
  const auto found = entries_.find(key);
  if (found == entries_.end()) return entries_.size() >= limits_.most_addresses ? 60 : 0;
  const double whole = limits_.submits_a_minute;
  const double left = refill(found->second.submits, whole, now);
  return left < 1.0 ? seconds_until(1.0 - left, whole) : 0;
}

int AddressBook::may_prove(const std::string& key, Clock::time_point now) {
  if (limits_.proving_ms_a_minute <= 0) return 0;
  Entry* entry = find_or_add(key, now);
  if (!entry) return 60;
  const double whole = static_cast<double>(limits_.proving_ms_a_minute);
  const double left = refill(entry->proving, whole, now);
  // Anything above 0 will do, as a proof's cost is known only afterwards. The extra 1 ms carries a
  // debt past 0.
  return left > 0 ? 0 : seconds_until(-left + 1.0, whole);
}

void AddressBook::spent_proving(const std::string& key, std::int64_t ms, Clock::time_point now) {
  if (limits_.proving_ms_a_minute <= 0) return;
  Entry* entry = find_or_add(key, now);
  if (!entry) return;
  // Refill first: otherwise idle time already beyond the cap would pay for this proof.
  refill(entry->proving, static_cast<double>(limits_.proving_ms_a_minute), now);
  // May go below nothing: one costly proof owes its time before the next.
  entry->proving.left -= static_cast<double>(ms);
}
