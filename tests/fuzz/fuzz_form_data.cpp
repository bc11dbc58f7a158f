// The fuzz target of the board's form parser: the input's first line is the
// Content-Type, the rest the body, read as multipart and as URL-encoded.
// A field a multipart body gives is a piece of that body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "server/board/form_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view content_type = input.substr(0, end);
  const std::string_view body = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  if (const auto fields = form_data::multipart(content_type, body)) {
    for (const auto& [name, value] : *fields) {
      if (value.size() > body.size() || body.find(value) == std::string_view::npos) {
        std::fputs("a field that is no part of the body\n", stderr);
        std::abort();
      }
    }
  }
  form_data::url_encoded(body);
  return 0;
}
