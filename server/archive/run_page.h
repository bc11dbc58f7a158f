// A page for each run, /runs/ID: the player, the figures, the splits (each
// level's start and end), the replay and the download; and the splits for
// the page's timeline, GET /api/v1/runs/ID/marks. A run never changes, so
// its marks are kept by any cache for good.
#pragma once

#include "server/http/router.h"

namespace run_page {

void add_routes(http_server::Router& router);

}  // namespace run_page
