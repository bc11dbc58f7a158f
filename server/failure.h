// The one failure policy: what the client is told of a failure that is the
// server's, never the player's, and the line the operator's log gets. Every
// edge (the API, the board's forms, the witness socket) answers a failure
// with these words, in its own form.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace failure {

// What a store call throws when the database itself failed.
struct StoreFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Kind {
  store_unavailable,  // the database failed: down, restarting, its disk full
  busy,               // every prover busy, or the server stopping
  prover_failed,      // a prover ended for the server's reasons: killed, the machine
  internal,           // a fault of the server's own code
};

struct Said {
  unsigned status;   // 503, or 500 for internal
  const char* code;  // the API's error code
  std::string text;  // for the player
  int retry_after;   // seconds; 0 for none
};

Said said(Kind kind);
// The operator's line: the time, the route, the reason.
void log(Kind kind, std::string_view route, std::string_view reason);

}  // namespace failure
