#include "screen/web/web_replay.h"

#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <variant>

#include "screen/keys.h"
#include "screen/recording/recording_format.h"
#include "screen/recording/recording_reader.h"
#include "screen/recording/replay_session.h"
#include "screen/recording/replay_viewer.h"
#include "screen/web/web_input.h"
#include "screen/web/web_page.h"

namespace {

std::string buffer;
std::string checked;

// The viewer's speed and pause as the page last showed them.
double shown_speed = 0;
bool shown_paused = false;

void show_viewer() {
  const double speed = replay_viewer::speed();
  const bool paused = replay_viewer::paused();
  if (speed == shown_speed && paused == shown_paused) return;
  shown_speed = speed;
  shown_paused = paused;
  web_page::show_replay(speed, paused);
}

double now_seconds() { return web_page::now_milliseconds() / 1000.0; }

void wait_for(double seconds) {
  show_viewer();
  if (!keys::waiting()) web_page::rest(seconds * 1000.0, true);
}

void wait() {
  show_viewer();
  while (!keys::waiting()) web_page::rest(-1, true);
}

constexpr replay_viewer::Waits page_waits{now_seconds, wait_for, wait};

// The page stays as the replay left it, with what it has to say.
[[noreturn]] void end_replay(const std::string& message) {
  web_input::stop_game_keys();
  web_page::show_ended(message.empty() ? "The replay has ended." : message);
  web_page::stop_forever();
}

replay_session::Hooks page_hooks() {
  replay_session::Hooks hooks;
  hooks.pace = [](double seconds) {
    if (!replay_viewer::pace(seconds)) end_replay("");
  };
  hooks.look = [] {
    if (!replay_viewer::look()) end_replay("");
  };
  hooks.part = [](const std::string& why) { end_replay("The replay parted from its recording: " + why); };
  hooks.finish = [](int code) {
    const std::string note = code < 0 ? "The recording ends at line " + std::to_string(replay_session::line()) +
                                            ", before its game did (it was cut off)."
                                      : "";
    web_page::show_replay_end(note);
    replay_viewer::hold();
    end_replay(note.empty() ? "" : "The replay has ended. " + note);
  };
  return hooks;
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
  replay_viewer::set_waits(page_waits);
  replay_session::start(std::move(text), page_hooks());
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
