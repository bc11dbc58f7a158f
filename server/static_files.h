// The page's files, as the built page's folder holds them.
#pragma once

#include <optional>
#include <string>

#include "server/http/exchange.h"

namespace static_files {

// The file for a request's (decoded) path inside `folder`, or nullopt: a path that
// leaves the folder, names no plain file, or cannot be opened.
std::optional<http_server::FileResponse> answer(const std::string& folder, const std::string& target, unsigned version);

}  // namespace static_files
