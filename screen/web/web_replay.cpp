#include "screen/web/web_replay.h"

#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <variant>

#include "recording/format.h"
#include "recording/reader.h"
#include "screen/recording/session.h"
#include "screen/web/web_page.h"

namespace {

std::string buffer;
std::string checked;

}  // namespace

namespace web_replay {

bool start() {
  std::string text;
  if (!web_page::take_replay(text)) return false;
  const auto header = recording::check(text);
  if (const auto* error = std::get_if<recording::Error>(&header)) {
    web_page::show_notice(recording::describe(*error));
    return false;
  }
  session::replay(std::move(text));
  return true;
}

}  // namespace web_replay

extern "C" EMSCRIPTEN_KEEPALIVE char* web_recording_buffer(int size) {
  buffer.assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return buffer.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_recording_check() {
  const auto header = recording::check(buffer);
  const auto* error = std::get_if<recording::Error>(&header);
  checked = error != nullptr ? recording::describe(*error) : "";
  buffer.clear();
  buffer.shrink_to_fit();
  return checked.c_str();
}
