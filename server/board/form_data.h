// The fields a browser's form sends: application/x-www-form-urlencoded
// and multipart/form-data (a file and a token from the board's form).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace form_data {

using Fields = std::map<std::string, std::string>;

Fields url_encoded(std::string_view body);
// nullopt when the body is not multipart with that content type's boundary.
std::optional<Fields> multipart(std::string_view content_type, std::string_view body);

}  // namespace form_data
