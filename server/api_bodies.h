// The JSON bodies the API reads, parsed into what a route needs or the
// words of a 400; nothing here throws.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace api_bodies {

struct Name {
  std::string name;  // as sent: names::check decides
};
struct Why {
  std::string why;
};
using NameBody = std::variant<Name, Why>;

// POST /api/v1/players: {"name": "..."}.
NameBody name_body(std::string_view body);

}  // namespace api_bodies
