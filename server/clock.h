// The server's two clocks in milliseconds: the wall clock, which the store
// keeps and several servers share, and the steady clock, for deadlines and
// rates within one process.
#pragma once

#include <chrono>
#include <cstdint>

namespace server_clock {

inline std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

inline std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace server_clock
