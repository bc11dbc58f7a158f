#include "screen/recording/session.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "recording/replay.h"
#include "recording/writer.h"
#include "screen/cells.h"
#include "screen/daily.h"
#include "screen/front_end.h"
#include "screen/keys.h"
#include "screen/recording/viewer.h"

namespace session {
namespace {

// A game cut off by a crash loses at most this much of its play (an
// ending signal loses nothing: the front end writes what is held).
constexpr std::int64_t write_every_ms = 1000;

struct Recording {
  std::mutex lock;  // the page and a signal write from elsewhere
  std::optional<recording::Writer> writer;
  Sink sink;
  std::int64_t written_at = 0;  // the reading at the last write
  std::string failure;
};

// Never destroyed: another thread may write the last lines while the
// process ends.
Recording& recorded = *new Recording;
std::unique_ptr<recording::Replay> replayed;
std::string replayed_text;  // to replay it again from the start
bool replayed_checked = false;
ReadingHook reading_hook;
KeyHook key_hook;
FrameLoop frame_loop;

const FrontEnd& playing() { return front_end::playing(); }

// With the lock held.
void write_pending() {
  if (!recorded.writer) return;
  const std::string lines = recorded.writer->take();
  if (lines.empty() || !recorded.failure.empty()) return;
  if (recorded.sink.write(lines)) return;
  recorded.failure = "it could not be written";
  if (recorded.sink.why) recorded.failure += " (" + recorded.sink.why() + ")";
}

void write_and_sync() {
  recorded.writer->close_run();
  write_pending();
  if (recorded.sink.sync && recorded.failure.empty()) recorded.sink.sync();
}

// With the lock held, where the game rests: a streaming sink gets the
// lines so far when it is due.
void stream_if_due() {
  if (recorded.sink.stream_every_ms <= 0 || !recorded.writer) return;
  const std::int64_t now = recorded.writer->last_reading();
  if (now - recorded.written_at < recorded.sink.stream_every_ms) return;
  recorded.written_at = now;
  recorded.writer->close_run();
  write_pending();
}

// The replay is over, one way or another: the front end says so and ends.
[[noreturn]] void end_replay(ReplayEnding::Kind kind, int code, std::string why) {
  const int line = replayed->last_line();
  replayed.reset();
  if (kind == ReplayEnding::Kind::cut_off) {
    why = std::string(cut_off_words) + std::to_string(line) + ", before its game did (it was cut off)";
  }
  playing().end_replay(ReplayEnding{kind, code, std::move(why)});
  std::abort();  // end_replay does not return
}

void settle(const recording::Replay::Answer& answer) {
  using Outcome = recording::Replay::Outcome;
  if (answer.outcome == Outcome::diverged) end_replay(ReplayEnding::Kind::parted, 1, answer.why);
  if (answer.outcome == Outcome::finished) end_replay(ReplayEnding::Kind::cut_off, 0, "");
}

void tell_reading(const recording::Replay::Answer& answer) {
  if (reading_hook) reading_hook(answer.line, answer.milliseconds);
}

// Thrown through the game where the viewer asks for the replay again from
// the start; run() catches it.
struct Rewind {};

void rewind_if_asked() {
  if (viewer::rewinding()) throw Rewind{};
}

// The viewer keeps the screen up until the recorded clock gets there.
void pace(double recorded_seconds) {
  if (!viewer::pace(recorded_seconds)) end_replay(ReplayEnding::Kind::stopped, 0, "");
  rewind_if_asked();
}

void start_replay() {
  replayed = std::make_unique<recording::Replay>(replayed_text);
  replayed_checked = replayed->checked();
  // A daily or seeded game replays its own day or seed, whatever command line replays it.
  daily::play(daily::source_in(replayed->header().command));
}

// Where the game rests or waits, the screen stays up until the recording's
// next reading: what was drawn before is shown for as long as it was.
void pace_to_next_reading() {
  if (const std::optional<double> next = replayed->next_reading()) pace(*next);
}

// The frame loop rests until `deadline`: the frames after it that the
// count answers whole, and that change nothing but the loop's clocks, are
// taken at once. Returns the deadline the last of them rests until.
double pass_idle_frames_from(double deadline) {
  if (!frame_loop.clocks || replayed->foreseen_left() == 0) return deadline;
  const std::optional<FrameLoop::State> state = frame_loop.clocks();
  // A rest of the loop's, as the clocks tell, or none to pass over.
  if (!state || idle_frames::deadline(state->clocks, frame_loop.paces) != deadline) return deadline;
  const idle_frames::Passed passed = idle_frames::pass(state->clocks, frame_loop.paces, replayed->forecast().last(),
                                                       replayed->foreseen_left(), replayed->clock_left(), state->idle);
  if (passed.frames == 0) return deadline;
  replayed->pass(passed.answers, passed.frames, passed.last_reading);
  frame_loop.set(passed.clocks);
  if (reading_hook) reading_hook(replayed->line(), passed.last_reading);
  return idle_frames::deadline(passed.clocks, frame_loop.paces);
}

}  // namespace

void record(const recording::Header& header, Sink sink) {
  front_end::keep_recording_with(write_from_elsewhere);
  std::lock_guard guard(recorded.lock);
  recorded.writer.emplace(header);
  recorded.sink = std::move(sink);
  recorded.failure.clear();
  recorded.written_at = 0;
  write_pending();
}

void replay(std::string text) {
  replayed_text = std::move(text);
  start_replay();
  viewer::start();
}

void run(void (*game)()) {
  viewer::allow_jumps();
  for (;;) {
    try {
      game();
      return;
    } catch (const Rewind&) {
      start_replay();
      keys::clear();
      cells::clear();
      viewer::rewound();
    }
  }
}

bool replay_checked() { return replayed_checked; }

void on_replay_reading(ReadingHook hook) { reading_hook = std::move(hook); }

void on_replay_key(KeyHook hook) { key_hook = std::move(hook); }
void pass_idle_frames(FrameLoop loop) { frame_loop = std::move(loop); }

void stop() {
  std::lock_guard guard(recorded.lock);
  recorded.writer.reset();
  recorded.sink = Sink{};
  replayed.reset();
  replayed_text.clear();
}

bool recording() {
  std::lock_guard guard(recorded.lock);
  return recorded.writer.has_value();
}

bool replaying() { return replayed != nullptr; }

std::string key() {
  // The game's key read goes to the front end once either way: replayed,
  // what it gives is the viewer's.
  std::string key = playing().read_key();
  if (replayed) {
    if (!viewer::look(key)) end_replay(ReplayEnding::Kind::stopped, 0, "");
    rewind_if_asked();
    const recording::Replay::Answer answer = replayed->key();
    settle(answer);
    if (key_hook) key_hook(answer.key);
    return answer.key;
  }
  std::lock_guard guard(recorded.lock);
  if (recorded.writer) recorded.writer->key(key);
  return key;
}

double clock() {
  if (replayed) {
    const recording::Replay::Answer answer = replayed->clock();
    settle(answer);
    tell_reading(answer);
    viewer::reading(answer.seconds);
    return answer.seconds;
  }
  const double seconds = playing().clock_seconds();
  std::lock_guard guard(recorded.lock);
  if (!recorded.writer) return seconds;
  const double reading = recorded.writer->clock(seconds);
  const std::int64_t now = recorded.writer->last_reading();
  if (now - recorded.written_at >= write_every_ms) {
    recorded.written_at = now;
    recorded.writer->close_run();
    write_pending();
  }
  return reading;
}

void rest(double deadline_seconds, bool keys_wake) {
  if (replayed) {
    if (keys_wake) deadline_seconds = pass_idle_frames_from(deadline_seconds);
    replayed->rest(deadline_seconds);
    if (keys_wake) {
      if (const std::optional<recording::Replay::Answer> cut = replayed->cut_short()) {
        settle(*cut);
        tell_reading(*cut);
        return pace(cut->seconds);
      }
    }
    return pace_to_next_reading();
  }
  {
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) recorded.writer->rest(deadline_seconds);
    stream_if_due();
  }
  playing().rest_begins();
  playing().rest(deadline_seconds, keys_wake);
  // A key that ends a rest early is answered at once: its replay shows
  // what the key brings at that moment, not at the rest's deadline.
  if (keys_wake && keys::waiting() && recording()) {
    const double now = playing().clock_seconds();
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) recorded.writer->cut_short(now);
  }
}

void wait_key() {
  if (replayed) {
    settle(replayed->waited(cells::hash()));
    return pace_to_next_reading();
  }
  {
    // Every level start waits here: a game cut off loses nothing before it,
    // and its replay is checked against the screen.
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) {
      recorded.writer->check(cells::hash());
      write_and_sync();
    }
  }
  playing().rest_begins();
  playing().rest(front_end::forever, true);
}

int end(int code) {
  if (replayed) {
    const recording::Replay::Answer answer = replayed->end(code, cells::hash());
    if (answer.outcome == recording::Replay::Outcome::diverged) {
      end_replay(ReplayEnding::Kind::parted, 1, answer.why);
    }
    if (answer.timed) {
      tell_reading(answer);
      pace(answer.seconds);
    }
    if (answer.cut_off) end_replay(ReplayEnding::Kind::cut_off, 0, "");
    end_replay(ReplayEnding::Kind::as_played, code, "");
  }
  // The moment the game ended, so that its replay keeps the last screen up
  // as long.
  const double now = recording() ? playing().clock_seconds() : 0;
  std::lock_guard guard(recorded.lock);
  if (!recorded.writer) return code;
  recorded.writer->clock(now);
  recorded.writer->check(cells::hash());
  recorded.writer->end(code);
  write_pending();
  if (recorded.sink.sync && recorded.failure.empty()) recorded.sink.sync();
  recorded.writer.reset();
  return recorded.failure.empty() || code != 0 ? code : 1;
}

void flush() {
  std::lock_guard guard(recorded.lock);
  if (recorded.writer) write_and_sync();
}

void write_from_elsewhere() {
  // The game's thread never waits on another while it holds the lock.
  std::lock_guard guard(recorded.lock);
  if (!recorded.writer) return;
  recorded.writer->close_run();
  write_pending();
}

std::string failure() {
  std::lock_guard guard(recorded.lock);
  return recorded.failure;
}

}  // namespace session
