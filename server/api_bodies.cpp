/*
 * Parses without exceptions: malformed JSON yields a discarded value, which is not an object and
 * so gets the same Why as a wrong shape.
 */
#include "server/api_bodies.h"

#include <nlohmann/json.hpp>

namespace api_bodies {

NameBody name_body(std::string_view body) {
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object()) return Why{"send {\"name\": \"...\"}"};
  const auto name = parsed.find("name");
  if (name == parsed.end() || !name->is_string()) return Why{"send {\"name\": \"...\"}"};
  return Name{name->get<std::string>()};
}

}  // namespace api_bodies
