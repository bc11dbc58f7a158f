// Program entry of the desktop program: reads the command line, opens or
// checks the recording's file, picks the window or the terminal, and hands
// it the main thread and the game.
#include "screen/desktop.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

#include "screen/command_line.h"
#include "screen/recording/files.h"
#include "screen/recording/format.h"
#include "screen/recording/reader.h"
#include "screen/recording/session.h"
#include "screen/recording/viewer.h"
#include "screen/screen.h"
#include "screen/start_failure.h"
#include "screen/terminal/terminal_front_end.h"
#include "screen/window/sdl_front_end.h"

#ifndef GULPQUEST_VERSION
#define GULPQUEST_VERSION "unknown"
#endif

namespace desktop {
namespace {

std::string record_path;
std::string replay_path;
std::string& last_words = *new std::string;

void say_last_words() {
  if (!last_words.empty()) std::fputs(last_words.c_str(), stderr);
}

int refuse(const std::string& why) {
  report_start_failure("gulpquest: " + why);
  return 1;
}

// Creates the file to record to, or reads and checks the one to replay,
// before any screen opens: a bad one is a message and status 1.
bool prepare(const command_line::Options& options, std::string& replay_text) {
  std::atexit(say_last_words);  // before any front end's own, so it runs after them
  record_path = options.record;
  replay_path = options.replay;
  if (!record_path.empty()) {
    const std::string why = recording_file::create(record_path, options.force);
    if (!why.empty()) return refuse("cannot record to " + record_path + ": " + why) == 0;
  }
  if (replay_path.empty()) return true;
  const std::string why = recording_file::read(replay_path, recording::max_file_bytes, replay_text);
  if (!why.empty()) return refuse("cannot replay " + replay_path + ": " + why) == 0;
  const auto checked = recording::check(replay_text);
  if (const auto* error = std::get_if<recording::Error>(&checked)) {
    return refuse(replay_path + ": " + recording::describe(*error)) == 0;
  }
  return true;
}

void begin_session(const FrontEnd& front_end, std::string replay_text) {
  front_end::use(front_end);
  if (!replay_path.empty()) return session::replay(std::move(replay_text));
  if (record_path.empty()) return;
  session::Sink sink;
  sink.write = recording_file::write;
  sink.sync = recording_file::sync;
  session::record(recording::Header{GULPQUEST_VERSION, front_end.name, argument_text()}, sink);
}

bool in_a_terminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

// The window, then the terminal, as the command line and the machine
// allow. Each is tried before the game's thread starts, so a fallback never
// leaves half a window or a scrambled terminal behind.
int play(const command_line::Options& options, std::string replay_text, void (*game)()) {
  std::string why;
  if (!options.terminal) {
    if (sdl_front_end::front_end.start(why)) {
      begin_session(sdl_front_end::front_end, std::move(replay_text));
      sdl_front_end::front_end.run(game);
    }
#ifdef GULPQUEST_NO_TERMINAL
    return refuse(why);  // the window is this build's only front end
#endif
    if (!in_a_terminal()) return refuse(why + ", and standard input and output are not a terminal");
    why += "; in the terminal: ";
  }
  std::string terminal_why;
  if (!terminal_front_end::front_end.start(terminal_why)) return refuse(why + terminal_why);
  begin_session(terminal_front_end::front_end, std::move(replay_text));
  terminal_front_end::front_end.run(game);
  return 1;  // run does not return
}

}  // namespace

void say(const std::string& text) { last_words += "gulpquest: " + text + "\n"; }

int closing(int code) {
  const std::string failure = session::failure();
  if (failure.empty()) return code;
  say("the recording " + record_path + " is incomplete: " + failure);
  return code == 0 ? 1 : code;
}

void end_replay(const ReplayEnding& ending) {
  if (!ending.why.empty()) say(replay_path + ": " + ending.why);
  using Kind = ReplayEnding::Kind;
  if (ending.kind != Kind::parted && ending.kind != Kind::stopped) viewer::hold();
  front_end::playing().end(ending.kind == Kind::parted ? 1 : 0);
  std::abort();  // a front end's end does not return
}

}  // namespace desktop

int run_front_end(int argc, char** argv, void (*game)()) {
  const command_line::Options options = command_line::parse(argc, argv);
  if (command_line::print_info(options)) return 0;
  if (!options.error.empty()) return desktop::refuse(options.error);
  set_argument_text(options.arguments);
  std::string replay_text;
  if (!desktop::prepare(options, replay_text)) return 1;
  return desktop::play(options, std::move(replay_text), game);
}
