// The JSON API under /api/v1 (docs/server-api.md): players and runs; the
// board's pages are server/board/board_api.h. Each outcome of a submission
// or a name becomes its answer here, in one place.
#pragma once

#include <nlohmann/json.hpp>

#include "server/http/router.h"
#include "server/players.h"
#include "server/submission.h"

namespace api {

void add_routes(http_server::Router& router);

http_server::Response answer(const submission::Outcome& outcome, unsigned version);
http_server::Response answer(const players::Outcome& outcome, unsigned version);

}  // namespace api
