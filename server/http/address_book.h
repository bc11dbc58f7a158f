// Per client address: how many connections it holds, and how many runs it
// has submitted in the last minute. Used on the server's one I/O thread.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class AddressBook {
 public:
  AddressBook(int connections_each, int submits_a_minute)
      : connections_each_(connections_each), submits_a_minute_(submits_a_minute) {}

  // A connection from `address`, or null when it holds its share already.
  // The connection counts until the returned token is dropped.
  std::shared_ptr<void> connect(const std::string& address);

  // 0 when a submit may go on now; else the seconds to wait.
  int submit(const std::string& address, std::chrono::steady_clock::time_point now);

 private:
  struct Entry {
    int connections = 0;
    std::deque<std::chrono::steady_clock::time_point> submits;
  };
  void forget_if_unused(const std::string& address);

  const int connections_each_;
  const int submits_a_minute_;  // 0: no limit
  std::unordered_map<std::string, Entry> entries_;
};
