/*
 * Turns a failure kind into the client's answer and into the operator's log line. The two are kept
 * apart: the reason goes to the log alone, and the client gets fixed words.
 */
#include "server/failure.h"

#include "server/log.h"

namespace failure {

Said said(Kind kind) {
  switch (kind) {
    case Kind::store_unavailable:
      return {503, "store_unavailable", "the scores cannot be kept right now; try again soon", 5};
    case Kind::busy:
      return {503, "busy", "every prover is busy; try again soon", 5};
    // Shares its status and code with busy, so a client that goes by the code retries both alike;
    // the text and the log tell them apart.
    case Kind::prover_failed:
      return {503, "busy", "the server could not finish the replay; try again soon", 5};
    case Kind::internal:
      break;
  }
  return {500, "internal", "the server failed; try again later", 0};
}

void log(Kind kind, std::string_view route, std::string_view reason) {
  const char* what = kind == Kind::store_unavailable ? "the store failed: "
                     : kind == Kind::busy            ? "busy: "
                     : kind == Kind::prover_failed   ? "a prover failed: "
                                                     : "internal fault: ";
  server_log::failure(route, std::string(what) + std::string(reason));
}

}  // namespace failure
