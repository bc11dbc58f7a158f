// The fuzz target of the API's JSON bodies: any bytes are a body, and the
// parser says what it holds or how to send it, never throwing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/api_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const api_bodies::NameBody body = api_bodies::name_body(std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto* why = std::get_if<api_bodies::Why>(&body); why && why->why.empty()) {
    std::fputs("a refused body without its words\n", stderr);
    std::abort();
  }
  return 0;
}
