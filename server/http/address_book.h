// Per client address: how many sockets it holds (HTTP and WebSocket alike,
// from accept to close), how many runs and names it may still submit, and
// how much proving time it may still spend. IPv6 addresses count by their
// /64, as one machine is given a whole /64. Lives on the I/O thread.
//
// Memory stays bounded: an address is forgotten once it holds no socket and
// its allowances have filled up again, and the book holds at most
// `most_addresses`; past that, a new address is turned away until old ones
// are forgotten.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class AddressBook {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    int sockets_each = 64;                      // 0: no limit
    int sockets_total = 1000;                   // every address together
    int submits_a_minute = 60;                  // 0: no limit
    std::int64_t proving_ms_a_minute = 20'000;  // prover time one address or one player may spend
    std::size_t most_addresses = 50'000;
  };

  explicit AddressBook(Limits limits) : limits_(limits) {}
  AddressBook(const AddressBook&) = delete;
  AddressBook& operator=(const AddressBook&) = delete;

  // What counts as one client: an IPv4 address, or an IPv6 /64.
  static std::string key_of(const boost::asio::ip::address& address);

  // One socket held by one client, counted until it is dropped.
  class Seat {
   public:
    Seat() = default;
    Seat(Seat&& other) noexcept : book_(other.book_), key_(std::move(other.key_)) { other.book_ = nullptr; }
    Seat& operator=(Seat&& other) noexcept;
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    ~Seat() { release(); }
    const std::string& key() const { return key_; }

   private:
    friend class AddressBook;
    Seat(AddressBook* book, std::string key) : book_(book), key_(std::move(key)) {}
    void release();
    AddressBook* book_ = nullptr;
    std::string key_;
  };

  // A seat for a new socket, or nullopt when the client or the server holds
  // its share already.
  std::optional<Seat> seat(const std::string& key);
  int sockets() const { return sockets_; }

  // 0 when `key` may submit now (and it is counted); else the seconds to wait.
  int submit(const std::string& key, Clock::time_point now = Clock::now());
  // The seconds `key` must wait to submit, without counting a submit.
  int submit_wait(const std::string& key, Clock::time_point now = Clock::now());
  // 0 when `key` has proving time left; else the seconds until it has.
  int may_prove(const std::string& key, Clock::time_point now = Clock::now());
  void spent_proving(const std::string& key, std::int64_t ms, Clock::time_point now = Clock::now());

  std::size_t addresses() const { return entries_.size(); }

 private:
  // Allowances fill up again at a steady rate to their whole each minute.
  struct Allowance {
    bool fresh = true;  // not used yet: whole
    double left = 0;    // below nothing: a costly proof owes its time
    Clock::time_point at{};
  };
  struct Entry {
    int sockets = 0;
    Allowance submits;
    Allowance proving;
  };
  Entry* find_or_add(const std::string& key, Clock::time_point now);
  static double refill(Allowance& allowance, double whole, Clock::time_point now);
  bool unused(Entry& entry, Clock::time_point now);
  void sweep(Clock::time_point now);
  void leave(const std::string& key);

  const Limits limits_;
  std::unordered_map<std::string, Entry> entries_;
  int sockets_ = 0;
  int since_sweep_ = 0;
};
