/*
 * Replays a recording handed over by the page, and checks files offered to it. Once start has
 * accepted the text, the session reports its recorded clock to reading, which moves the position
 * and ends a seek whose target is reached. The seek target is shared: start and the page set it,
 * stop_seeking clears it.
 */
#include "screen/web/web_replay.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "recording/format.h"
#include "recording/reader.h"
#include "screen/picture.h"
#include "screen/recording/session.h"
#include "screen/web/web_page.h"

namespace {

std::string buffer;
std::string checked;

std::optional<std::int64_t> first_reading;
double position_ms = 0;
double seek_to = -1;  // -1: not seeking; infinity: reading the whole recording
bool scan = false;

// With a first reading of 5000, one of 7500 puts the position at 2500 and ends a seek to 2000.
void reading(int, std::int64_t milliseconds) {
  if (!first_reading) first_reading = milliseconds;
  position_ms = static_cast<double>(milliseconds - *first_reading);
  if (seek_to >= 0 && position_ms >= seek_to) web_replay::stop_seeking();
}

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
  seek_to = web_page::replay_seek();
  scan = std::isinf(seek_to);
  session::on_replay_reading(reading);
  session::replay(std::move(text));
  return true;
}

bool seeking() { return seek_to >= 0; }
bool scanning() { return scan; }

void stop_seeking() {
  // A repeated call stops here, so the page hears of each finished seek once.
  if (seek_to < 0) return;
  seek_to = -1;
  // scan stays set after the seek ends, so scanning() still answers true.
  if (scan) return;
  web_page::picture_changed();
  web_page::seek_done();
}

void rest_begins() { web_page::replay_at(position_ms, picture::level_shown()); }

double position() { return position_ms; }

}  // namespace web_replay

extern "C" EMSCRIPTEN_KEEPALIVE void web_replay_seek(double milliseconds) {
  if (!scan && milliseconds > position_ms) seek_to = milliseconds;
}

extern "C" EMSCRIPTEN_KEEPALIVE char* web_recording_buffer(int size) {
  buffer.assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return buffer.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_recording_check() {
  const auto header = recording::check(buffer);
  const auto* error = std::get_if<recording::Error>(&header);
  // Kept in a static string so that the returned pointer outlives the call, until the next check.
  checked = error != nullptr ? recording::describe(*error) : "";
  buffer.clear();
  buffer.shrink_to_fit();
  return checked.c_str();
}
