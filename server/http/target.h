// A request's target (the path and the query after it), percent-decoded
// once, for every route.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http_server {

struct Target {
  bool valid = false;  // false: a bad %-escape, a NUL, invalid UTF-8, a path not starting with '/'
  std::string path;    // decoded
  std::vector<std::pair<std::string, std::string>> params;      // decoded, '+' as a space, in order
  std::optional<std::string> get(std::string_view name) const;  // the first of that name
};

// A pair without '=' is a name with an empty value; empty pairs ("&&") are
// skipped. Anything after a '#' is no part of the target.
Target parse_target(std::string_view target);

}  // namespace http_server
