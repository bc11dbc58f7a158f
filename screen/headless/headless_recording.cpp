#include "screen/headless/headless_recording.h"

#include <memory>
#include <string>
#include <variant>

#include "screen/headless/headless.h"
#include "screen/recording/recording_reader.h"
#include "screen/recording/recording_session.h"
#include "screen/recording/replay_session.h"

#ifndef GULPQUEST_VERSION
#define GULPQUEST_VERSION "unknown"
#endif

namespace headless {
namespace {

// Lines written so far; shared with the sink, which outlives a reset.
std::shared_ptr<std::string> lines = std::make_shared<std::string>();

}  // namespace

void record(const std::string& command) {
  lines = std::make_shared<std::string>();
  recording_session::Sink sink;
  sink.write = [text = lines](const std::string& more) {
    *text += more;
    return true;
  };
  recording_session::start(recording::Header{GULPQUEST_VERSION, "headless", command}, sink);
}

std::string recorded() {
  recording_session::waiting();
  return *lines;
}

void replay(const std::string& text) {
  const auto checked = recording::check(text);
  if (const auto* error = std::get_if<recording::Error>(&checked)) throw Stopped{recording::describe(*error)};
  replay_session::Hooks hooks;
  hooks.part = [](const std::string& why) { throw Stopped{why}; };
  hooks.finish = [](int code) {
    if (code < 0) throw Stopped{recording_ran_out};
    throw Ended{code};
  };
  replay_session::start(text, hooks);
}

}  // namespace headless
