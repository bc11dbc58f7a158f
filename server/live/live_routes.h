// GET /api/v1/live: the games in play on this server, the best first.
#pragma once

#include "server/http/router.h"
#include "server/live/watchers.h"

namespace live {

void add_routes(http_server::Router& router, witness::Witnesses& witnesses, Watchers& watchers);

}  // namespace live
