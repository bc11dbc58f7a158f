// The board's part of the JSON API (docs/server-api.md): the board's pages,
// GET /api/v1/scores, and a player's page, GET /api/v1/players/NAME.
#pragma once

#include "server/http/router.h"

namespace board_api {

void add_routes(http_server::Router& router);

}  // namespace board_api
