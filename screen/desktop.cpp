// Program entry of the desktop program: reads the command line, checks the
// recording's file, picks the window or the terminal, and hands it the main
// thread and the game. The chosen front end's table is wrapped here: how a
// game ends and a replay ends, and the status line, are the desktop's.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "recording/format.h"
#include "recording/reader.h"
#include "screen/command_line.h"
#include "screen/daily.h"
#include "screen/front_end.h"
#include "screen/last_screen.h"
#include "screen/recording/files.h"
#include "screen/recording/session.h"
#include "screen/recording/viewer.h"
#include "screen/screen.h"
#include "screen/start_failure.h"
#include "screen/status_note.h"
#include "screen/version.h"
#include "screen/window/sdl_front_end.h"
#include "screen/witness/witness_client.h"
#ifndef GULPQUEST_NO_WITNESS
#include "screen/witness/run_download.h"
#endif
#ifndef GULPQUEST_NO_TERMINAL
#include "screen/terminal/terminal_front_end.h"
#endif

namespace {

std::string record_path;
std::string replay_path;
bool replace_recording = false;
void (*the_game)() = nullptr;

const FrontEnd* own = nullptr;  // the chosen front end's own table
FrontEnd wrapped;               // the one the game plays on
bool holding = false;           // a replay's last screen waits for a key
std::string status_shown;
std::string witness_url;  // --witness's, as given

int refuse(const std::string& why) {
  report_start_failure("gulpquest: " + why);
  return 1;
}

// The game is over: what the server made of a witnessed game, on the last
// screen and with the last words. The game's thread waits for it here, the
// screen saying so.
void tell_verdict() {
  if (witness_url.empty()) return;
  if (witness_client::active()) last_screen::show({"WITNESSED", "", "Waiting for the verdict of", witness_url}, *own);
  const witness_client::Ending ending = witness_client::finish();
  if (!ending.words.empty()) front_end::say(ending.words);
  if (!ending.screen.empty()) last_screen::hold(ending.screen, *own);
}

bool prepare_witness(const command_line::Options& options) {
  if (options.witness.empty()) return true;
  witness_url = options.witness;
  const std::string why = witness_client::prepare(options.witness, options.player, options.key);
  return why.empty() || refuse(why) == 0;
}

// Opens the game with the server before it starts: a new game that is not
// daily is laid out from the seed the server hands it.
void open_witnessed_game(const command_line::Options& options) {
  if (!witness_client::active()) return;
  const auto seed = witness_client::open(options.daily ? daily::day_in(options.arguments) : std::nullopt);
  if (!seed) return;
  const std::string word = "--seed=" + std::to_string(*seed);
  set_argument_text(options.arguments.empty() ? word : options.arguments + " " + word);
}

// Where the recording's lines go: its file, the witnessing server, or both.
session::Sink recording_sink() {
  session::Sink sink;
  const bool to_file = !record_path.empty();
  if (to_file) {
    sink.write = recording_file::write;
    sink.sync = recording_file::sync;
    sink.why = recording_file::write_error;
  }
  if (!witness_client::active()) return sink;
  sink.write = [to_file](const std::string& lines) {
    witness_client::lines(lines);
    return !to_file || recording_file::write(lines);
  };
  sink.stream_every_ms = witness_client::stream_every_ms;
  return sink;
}

// The recording to replay: a file, or a run on a Gulpquest server.
std::string read_replay(const std::string& from, std::string& text) {
#ifndef GULPQUEST_NO_WITNESS
  if (run_download::is_url(from)) return run_download::fetch(from, recording::max_file_bytes, text);
#endif
  return recording_file::read(from, recording::max_file_bytes, text);
}

// Checks the file to record to, or reads and checks the one to replay,
// before any screen opens: a bad one is a message and status 1. The file
// to record to is not touched yet: a start that fails leaves none behind.
bool prepare(const command_line::Options& options, std::string& replay_text) {
  record_path = options.record;
  replay_path = options.replay;
  replace_recording = options.force;
  if (!prepare_witness(options)) return false;
  if (!record_path.empty()) {
    const std::string why = recording_file::check(record_path, options.force);
    if (!why.empty()) return refuse("cannot record to " + record_path + ": " + why) == 0;
  }
  if (replay_path.empty()) return true;
  const std::string why = read_replay(replay_path, replay_text);
  if (!why.empty()) return refuse("cannot replay " + replay_path + ": " + why) == 0;
  const auto checked = recording::check(replay_text);
  if (const auto* error = std::get_if<recording::Error>(&checked)) {
    return refuse(replay_path + ": " + recording::describe(*error)) == 0;
  }
  return true;
}

std::string speed_text(double speed) {
  return speed >= 1 ? std::to_string(static_cast<int>(speed)) + "x"
                    : "1/" + std::to_string(static_cast<int>(1 / speed + 0.5)) + "x";
}

// What the status line says now: a replay and how it stands, or a
// recording that failed, as soon as it has.
std::string status() {
  if (!replay_path.empty()) {
    const std::string replay = "Replay of " + replay_path + ": ";
    if (holding) return replay + "ended, any key closes it";
    if (!viewer::level_typed().empty()) return replay + "to level " + viewer::level_typed() + ", Enter goes there";
    if (viewer::paused()) return replay + "paused, Space goes on, . steps, ] and [ level, digits Enter level N";
    return replay + speed_text(viewer::speed()) +
           ", Space pauses, + and - speed, ] and [ level, digits Enter level N, Escape ends";
  }
  const std::string failure = session::failure();
  if (!failure.empty()) return "The recording is incomplete: " + failure;
  return status_note::text();  // how a witnessed game goes, if it is one
}

// From the game's thread as it rests, and from the witness's as its note
// or its mark changes; the front end reads the mark as it paints.
void show_status() {
  if (own == nullptr || own->show_status == nullptr) return;
  static std::mutex& lock = *new std::mutex;
  static std::uint64_t version_shown = 0;
  std::lock_guard guard(lock);
  std::string line = status();
  const std::uint64_t version = status_note::version();
  if (line == status_shown && version == version_shown) return;
  version_shown = version;
  own->show_status(status_shown = std::move(line));
}

void rest_begins() {
  show_status();
  own->rest_begins();
}

// A rest that only a key ends is a screen that waits for one: where the
// picture has no room beside it, the mark of a witnessed game shows there.
void rest(double deadline, bool keys_wake) {
  const bool waits_for_key = keys_wake && deadline == front_end::forever && !witness_url.empty();
  if (waits_for_key) status_note::set_waiting_for_key(true);
  own->rest(deadline, keys_wake);
  if (waits_for_key) status_note::set_waiting_for_key(false);
}

// A recording that could not be written is said, and ends with 1.
int closing(int code) {
  tell_verdict();
  const std::string failure = session::failure();
  if (failure.empty()) return code;
  front_end::say("the recording " + record_path + " is incomplete: " + failure);
  return code == 0 ? 1 : code;
}

void end(int code) {
  own->end(closing(code));
  std::abort();  // a front end's end does not return
}

// Says how, keeps the last screen until a key unless it parted from its
// recording or the viewer ended it, and ends with 0 (1 where it parted).
void end_replay(const ReplayEnding& ending) {
  if (!ending.why.empty()) front_end::say(replay_path + ": " + ending.why);
  using Kind = ReplayEnding::Kind;
  if (ending.kind != Kind::parted && ending.kind != Kind::stopped) {
    holding = true;
    viewer::hold();
  }
  own->end(ending.kind == Kind::parted ? 1 : 0);
  std::abort();
}

// The game's thread: the game has started, so the recording's file is
// made (or replaced) now.
void play_game() {
  if (!record_path.empty()) {
    const std::string why = recording_file::create(record_path, replace_recording);
    if (!why.empty()) {
      front_end::say("cannot record to " + record_path + ": " + why);
      own->end(1);
    }
  }
  if (!record_path.empty() || witness_client::active()) {
    session::record(recording::Header{GULPQUEST_VERSION, own->name, argument_text()}, recording_sink());
  }
  session::run(the_game);  // again from the start where a replay goes back
  end_program(0);          // the game ends there itself
}

[[noreturn]] void begin(const FrontEnd& chosen, std::string replay_text) {
  own = &chosen;
  wrapped = chosen;
  wrapped.rest_begins = rest_begins;
  wrapped.rest = rest;
  wrapped.end = end;
  wrapped.end_replay = end_replay;
  front_end::use(wrapped);
  status_note::on_change(show_status);
  if (!replay_path.empty()) session::replay(std::move(replay_text));
  chosen.run(play_game);
  std::abort();  // run does not return
}

#ifndef GULPQUEST_NO_TERMINAL
bool in_a_terminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }
#endif

// The window, then the terminal, as the command line and the machine
// allow. Each is tried before the game's thread starts, so a fallback never
// leaves half a window or a scrambled terminal behind.
int play(const command_line::Options& options, std::string replay_text) {
  std::string why;
  if (!options.terminal) {
    if (sdl_front_end::front_end.start(why)) begin(sdl_front_end::front_end, std::move(replay_text));
#ifdef GULPQUEST_NO_TERMINAL
    return refuse(why);  // the window is this build's only front end
#else
    if (!in_a_terminal()) return refuse(why + ", and standard input and output are not a terminal");
    why += "; in the terminal: ";
#endif
  }
#ifndef GULPQUEST_NO_TERMINAL
  std::string terminal_why;
  if (!terminal_front_end::front_end.start(terminal_why)) return refuse(why + terminal_why);
  begin(terminal_front_end::front_end, std::move(replay_text));
#endif
  return 1;
}

}  // namespace

int run_front_end(int argc, char** argv, void (*game)()) {
  const command_line::Options options = command_line::parse(argc, argv);
  if (command_line::print_info(options)) return 0;
  if (!options.error.empty()) return command_line::refuse(options);
#ifdef SIGXFSZ
  // Past a file-size limit a write fails, and the recording says so,
  // rather than the signal ending the game with the terminal left raw.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  set_argument_text(options.arguments);
  std::string replay_text;
  if (!prepare(options, replay_text)) return 1;
  open_witnessed_game(options);
  the_game = game;
  return play(options, std::move(replay_text));
}
