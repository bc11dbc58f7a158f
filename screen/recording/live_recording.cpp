/*
 * Ties a recording or a replay to the life of the desktop process. prepare() opens and checks the
 * files, begin() starts the session once the front end is known, and ending() closes a recording
 * and settles the exit status. The paths, the replay's text and the way to close the screen are
 * kept in file-wide variables between these calls, so they have to come in that order. During a
 * replay the hooks end the process themselves.
 */
#include "screen/recording/live_recording.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

#include "screen/command_line.h"
#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/recording/recording_file.h"
#include "screen/recording/recording_format.h"
#include "screen/recording/recording_reader.h"
#include "screen/recording/recording_session.h"
#include "screen/recording/replay_session.h"
#include "screen/recording/replay_viewer.h"
#include "screen/screen.h"
#include "screen/start_failure.h"

#ifndef GULPQUEST_VERSION
// Stands in the recording's header when the build defines no version.
#define GULPQUEST_VERSION "unknown"
#endif

namespace live_recording {
namespace {

// An empty path means that nothing is recorded, or replayed; begin() decides by this alone.
std::string record_path;
std::string replay_path;
// Holds the whole file from prepare() until begin() moves it into the replay session.
std::string replay_text;
void (*end_screen)(int) = nullptr;
bool in_terminal = false;

// What is said once the screen has closed: the terminal's screen would
// swallow it before.
std::string& last_words = *new std::string;

// Runs as an exit handler. The string it prints is never freed, so no static destructor can take
// it away first.
void say_last_words() {
  if (!last_words.empty()) std::fputs(last_words.c_str(), stderr);
}

void say(const std::string& text) {
  const std::string line = "gulpquest: " + text + "\n";
  if (in_terminal) {
    last_words += line;
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

// Needs begin() to have run: until then end_screen is null.
[[noreturn]] void end_now(int code) {
  end_screen(code);
  std::abort();  // end_screen does not return
}

// The viewer keeps its pace by the game's time, so a replay stands still
// as the game would, and sleeps on the key queue.
constexpr replay_viewer::Waits desktop_waits{
    game_time::seconds,
    [](double seconds) { keys::wait_for(seconds); },
    [] {
      game_time::resting();
      keys::wait();
    },
};

replay_session::Hooks viewer_hooks() {
  replay_viewer::set_waits(desktop_waits);
  replay_session::Hooks hooks;
  // The viewer answers false when the replay should stop; that is a normal end, so the status is
  // 0.
  hooks.pace = [](double seconds) {
    if (!replay_viewer::pace(seconds)) end_now(0);
  };
  hooks.look = [] {
    if (!replay_viewer::look()) end_now(0);
  };
  hooks.part = [](const std::string& why) {
    say(replay_path + ": " + why);
    end_now(1);
  };
  hooks.finish = [](int code) {
    // A negative code stands for a recording without its end line. In the terminal the message
    // waits in last_words, so it appears only after hold() and the closing of the screen.
    if (code < 0) {
      say(replay_path + ": the recording ends at line " + std::to_string(replay_session::line()) +
          ", before its game did (it was cut off)");
    }
    replay_viewer::hold();
    end_now(0);
  };
  return hooks;
}

}  // namespace

bool prepare(const recording_options::Options& options) {
  std::atexit(say_last_words);  // before any front end's own, so it runs after them
  if (!options.record.empty()) {
    record_path = options.record;
    const std::string why = recording_file::create(record_path, options.force);
    if (!why.empty()) {
      report_start_failure("gulpquest: cannot record to " + record_path + ": " + why);
      return false;
    }
  }
  if (!options.replay.empty()) {
    replay_path = options.replay;
    const std::string why = recording_file::read(replay_path, recording::max_file_bytes, replay_text);
    if (!why.empty()) {
      report_start_failure("gulpquest: cannot replay " + replay_path + ": " + why);
      return false;
    }
    // Only the error matters here; the session is later given the text itself, not this header.
    const auto checked = recording::check(replay_text);
    if (const auto* error = std::get_if<recording::Error>(&checked)) {
      report_start_failure("gulpquest: " + replay_path + ": " + recording::describe(*error));
      return false;
    }
  }
  return true;
}

void begin(const std::string& front_end, void (*end)(int code)) {
  // Set before the replay starts, because its hooks end the process through this pointer.
  end_screen = end;
  in_terminal = front_end == "terminal";
  if (!record_path.empty()) {
    recording_session::Sink sink;
    sink.write = recording_file::write;
    sink.sync = recording_file::sync;
    recording_session::start(recording::Header{GULPQUEST_VERSION, front_end, argument_text()}, sink);
  }
  if (!replay_path.empty()) replay_session::start(std::move(replay_text), viewer_hooks());
}

int ending(int code) {
  if (!recording_session::active()) return code;
  recording_session::end(code);
  // Asked after end(), so that trouble with the last lines counts too.
  const std::string failure = recording_session::failure();
  if (failure.empty()) return code;
  say("the recording " + record_path + " is incomplete: " + failure);
  // A game that failed keeps its own status: 0 becomes 1, but 3 stays 3.
  return code == 0 ? 1 : code;
}

}  // namespace live_recording
