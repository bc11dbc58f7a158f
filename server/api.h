// The JSON API under /api/v1 (docs/server-api.md): players, runs, the
// board.
#pragma once

#include <nlohmann/json.hpp>

#include "server/http/connection.h"

struct App;

namespace api {

// True when the request was one of the API's and has been answered.
bool handle(App& app, http_server::Request& request, const http_server::Exchange& exchange);

// The name rule: 1 to 24 characters (UTF-8 counts a character once), no
// control character. "" when good, else why not.
std::string name_fault(const std::string& name);

http_server::Response json(unsigned status, const nlohmann::json& body, unsigned version);

}  // namespace api
