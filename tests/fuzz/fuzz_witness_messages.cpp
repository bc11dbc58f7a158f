// The fuzz target of the witness socket's messages: any bytes are a
// message, read both before the hello and after it. What the parser takes
// holds what the socket counts on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/witness/messages.h"

namespace {

void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace witness_messages;
  const Message before = parse(text, false);
  if (std::holds_alternative<Lines>(before)) fault("lines taken before the hello");
  if (const auto* hello = std::get_if<Hello>(&before); hello && hello->daily && *hello->daily < 0) {
    fault("a daily game of a day before the first");
  }
  const Message after = parse(text, true);
  if (std::holds_alternative<Hello>(after)) fault("a hello taken after the hello");
  if (const auto* lines = std::get_if<Lines>(&after)) {
    if (lines->from < 1) fault("lines from before line 1");
    if (lines->lines.empty() || lines->lines.back() != '\n') fault("lines without their line end");
  }
  for (const Message* message : {&before, &after}) {
    if (const auto* invalid = std::get_if<Invalid>(message); invalid && invalid->why.empty()) {
      fault("a fault without its words");
    }
  }
  return 0;
}
