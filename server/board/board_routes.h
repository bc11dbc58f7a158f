// The board's own pages: /scores, and its two forms (a name, a recording).
#pragma once

#include "server/http/router.h"

namespace board_routes {

void add_routes(http_server::Router& router);

}  // namespace board_routes
