// What the server tells its operator: one line on standard error for each
// failure of the store, a prover or a socket (the time, the route, the
// reason), and, when asked for, one line a request in an access log. No
// key, body or header value ever reaches either: the reasons are the
// server's own words.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace server_log {

// Where the access log goes: nowhere (the default), standard output ("-")
// or a file, opened for appending. False with `why` when it cannot be opened.
bool open_access_log(const std::string& where, std::string& why);

void failure(std::string_view route, std::string_view reason);
void note(std::string_view what);  // a line that is no failure: start, stop
void access(std::string_view address, std::string_view method, std::string_view path, unsigned status,
            std::size_t bytes, long long micros);

// The path as logged: printable ASCII, at most 200 bytes, the query left
// out (it is the client's text).
std::string loggable(std::string_view path);

}  // namespace server_log
