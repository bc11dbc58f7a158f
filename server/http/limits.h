// What one client may ask of the server.
#pragma once

#include <chrono>
#include <cstddef>

namespace http_limits {

constexpr std::size_t most_body = 1u << 20;           // a recording: 1 MiB
constexpr std::size_t most_header = 8u << 10;         // all the header lines: 8 KiB
constexpr std::chrono::seconds hello_deadline{5};     // a new connection's first request header
constexpr std::chrono::seconds request_deadline{10};  // to send a whole request
constexpr std::chrono::seconds idle_deadline{30};     // between requests on a kept connection
constexpr std::chrono::seconds reply_deadline{30};    // for the client to take the answer

}  // namespace http_limits
