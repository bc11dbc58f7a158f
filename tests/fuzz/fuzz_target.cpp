// The fuzz target of the request-target parser: any bytes are a target. A
// target it takes holds a path from '/', and percent-encoding what it
// decoded gives a target that decodes to the same again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/http/target.h"

namespace {

std::string encoded(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 15];
  }
  return out;
}

void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const http_server::Target target = http_server::parse_target(text);
  if (!target.valid) {
    if (!target.path.empty() || !target.params.empty()) fault("a refused target keeps a path or parameters");
    return 0;
  }
  if (target.path.empty() || target.path.front() != '/') fault("a path that does not begin with '/'");
  std::string again = "/" + encoded(target.path.substr(1));
  for (std::size_t at = 0; at < target.params.size(); ++at) {
    again += (at == 0 ? "?" : "&") + encoded(target.params[at].first) + "=" + encoded(target.params[at].second);
  }
  const http_server::Target reparsed = http_server::parse_target(again);
  if (!reparsed.valid || reparsed.path != target.path || reparsed.params != target.params) {
    fault("the target, encoded again, decodes to something else");
  }
  for (const auto& [name, value] : target.params) {
    if (target.get(name) == std::nullopt) fault("a parameter that get() does not find");
  }
  return 0;
}
