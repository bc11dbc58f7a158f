#include "screen/web/web_recording.h"

#include <emscripten/emscripten.h>

#include <string>

#include "recording/format.h"
#include "screen/recording/session.h"
#include "screen/screen.h"
#include "screen/version.h"

namespace {

std::string recorded;

// A recording no reader would take stops growing: what it holds still
// replays, cut off there.
bool keep(const std::string& lines) {
  if (recorded.size() + lines.size() > recording::max_file_bytes) return false;
  recorded += lines;
  return true;
}

}  // namespace

namespace web_recording {

void start() {
  session::Sink sink;
  sink.write = keep;
  session::record(recording::Header{GULPQUEST_VERSION, "web", argument_text()}, sink);
}

}  // namespace web_recording

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_recording_text() {
  session::write_from_elsewhere();
  return recorded.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int web_recording_size() { return static_cast<int>(recorded.size()); }
