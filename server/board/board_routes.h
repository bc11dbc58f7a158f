// The board's own pages: /scores, and its two forms (a name, a recording).
#pragma once

#include "server/http/connection.h"

struct App;

namespace board_routes {

// True when the request was the board's and has been answered.
bool handle(App& app, http_server::Request& request, const http_server::Exchange& exchange);

}  // namespace board_routes
