/*
 * Keeps a game's recording in memory by giving the session a sink that appends to a string, and
 * hands a checked text back to the session for replay.
 */
#include "screen/headless/headless_recording.h"

#include <memory>
#include <string>
#include <variant>

#include "recording/reader.h"
#include "screen/headless/game_frame_loop.h"
#include "screen/headless/headless.h"
#include "screen/recording/session.h"
#include "screen/version.h"

namespace headless {
namespace {

// Lines written so far; shared with the sink, which outlives a reset.
std::shared_ptr<std::string> lines = std::make_shared<std::string>();

}  // namespace

void record(const std::string& command) {
  lines = std::make_shared<std::string>();
  session::Sink sink;
  // The sink holds its own pointer, so one left from an earlier record() keeps appending to its
  // old text, never to the new one.
  sink.write = [text = lines](const std::string& more) {
    *text += more;
    return true;
  };
  session::record(recording::Header{GULPQUEST_VERSION, front_end.name, command}, sink);
}

std::string recorded() {
  session::flush();
  return *lines;
}

bool ran_out(const std::string& ending) { return ending.rfind(session::cut_off_words, 0) == 0; }

void replay(const std::string& text, Frames frames) {
  const auto checked = recording::check(text);
  // A text that fails the check throws here, before the session is touched.
  if (const auto* error = std::get_if<recording::Error>(&checked)) throw Stopped{recording::describe(*error)};
  session::pass_idle_frames(frames == Frames::passed_when_idle ? game_frame_loop() : session::FrameLoop{});
  session::replay(text);
}

}  // namespace headless
