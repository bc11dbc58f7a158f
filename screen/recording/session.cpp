#include "screen/recording/session.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "screen/front_end.h"
#include "screen/keys.h"
#include "screen/recording/reader.h"
#include "screen/recording/viewer.h"
#include "screen/recording/writer.h"

namespace session {
namespace {

// A game cut off by a kill loses at most this much of its play.
constexpr std::int64_t write_every_ms = 5000;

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

const FrontEnd& shown() { return front_end::playing(); }

// With the lock held.
void write_pending() {
  if (!recorded.writer) return;
  const std::string lines = recorded.writer->take();
  if (lines.empty() || !recorded.failure.empty()) return;
  if (!recorded.sink.write(lines)) recorded.failure = "the recording could not be written";
}

void write_and_sync() {
  recorded.writer->close_run();
  write_pending();
  if (recorded.sink.sync && recorded.failure.empty()) recorded.sink.sync();
}

// The replay is over, one way or another: the front end says so and ends.
[[noreturn]] void end_replay(ReplayEnding::Kind kind, int code, std::string why) {
  const int line = replayed->line();
  replayed.reset();
  if (kind == ReplayEnding::Kind::cut_off) {
    why = "the recording ends at line " + std::to_string(line) + ", before its game did (it was cut off)";
  }
  shown().end_replay(ReplayEnding{kind, code, std::move(why)});
  std::abort();  // end_replay does not return
}

void settle(const recording::Replay::Answer& answer) {
  using Outcome = recording::Replay::Outcome;
  if (answer.outcome == Outcome::diverged) end_replay(ReplayEnding::Kind::parted, 1, answer.why);
  if (answer.outcome == Outcome::finished) end_replay(ReplayEnding::Kind::cut_off, 0, "");
}

// The viewer keeps the screen up until the recorded clock gets there.
void pace(double recorded_seconds) {
  if (!viewer::pace(recorded_seconds)) end_replay(ReplayEnding::Kind::stopped, 0, "");
}

// Where the game rests or waits, the screen stays up until the recording's
// next reading: what was drawn before is shown for as long as it was.
void pace_to_next_reading() {
  if (const std::optional<double> next = replayed->next_reading()) pace(*next);
}

}  // namespace

void record(const recording::Header& header, Sink sink) {
  std::lock_guard guard(recorded.lock);
  recorded.writer.emplace(header);
  recorded.sink = std::move(sink);
  recorded.failure.clear();
  recorded.written_at = 0;
  write_pending();
}

void replay(std::string text) {
  replayed = std::make_unique<recording::Replay>(std::move(text));
  viewer::start();
}

void stop() {
  std::lock_guard guard(recorded.lock);
  recorded.writer.reset();
  recorded.sink = Sink{};
  replayed.reset();
}

bool recording() {
  std::lock_guard guard(recorded.lock);
  return recorded.writer.has_value();
}

bool replaying() { return replayed != nullptr; }

std::string key() {
  // The game's key read goes to the front end once either way: replayed,
  // what it gives is the viewer's.
  std::string key = shown().read_key();
  if (replayed) {
    if (!viewer::look(key)) end_replay(ReplayEnding::Kind::stopped, 0, "");
    const recording::Replay::Answer answer = replayed->key();
    settle(answer);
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
    viewer::reading(answer.seconds);
    return answer.seconds;
  }
  const double seconds = shown().clock_seconds();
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
    replayed->rest(deadline_seconds);
    if (keys_wake) {
      if (const std::optional<recording::Replay::Answer> cut = replayed->cut_short()) {
        settle(*cut);
        return pace(cut->seconds);
      }
    }
    return pace_to_next_reading();
  }
  {
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) recorded.writer->rest(deadline_seconds);
  }
  shown().show();
  shown().rest(deadline_seconds, keys_wake);
  // A key that ends a rest early is answered at once: its replay shows
  // what the key brings at that moment, not at the rest's deadline.
  if (keys_wake && keys::waiting() && recording()) {
    const double now = shown().clock_seconds();
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) recorded.writer->cut_short(now);
  }
}

void wait_key() {
  if (replayed) {
    replayed->waited();
    return pace_to_next_reading();
  }
  {
    // Every level start waits here: a game cut off loses nothing before it.
    std::lock_guard guard(recorded.lock);
    if (recorded.writer) write_and_sync();
  }
  shown().show();
  shown().rest(front_end::forever, true);
}

int end(int code) {
  if (replayed) {
    const recording::Replay::Answer answer = replayed->end(code);
    if (answer.outcome == recording::Replay::Outcome::diverged) {
      end_replay(ReplayEnding::Kind::parted, 1, answer.why);
    }
    if (answer.timed) pace(answer.seconds);
    end_replay(ReplayEnding::Kind::as_played, code, "");
  }
  // The moment the game ended, so that its replay keeps the last screen up
  // as long.
  const double now = recording() ? shown().clock_seconds() : 0;
  std::lock_guard guard(recorded.lock);
  if (!recorded.writer) return code;
  recorded.writer->clock(now);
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
  std::unique_lock guard(recorded.lock, std::try_to_lock);
  if (!guard.owns_lock() || !recorded.writer) return;
  recorded.writer->close_run();
  write_pending();
}

std::string failure() {
  std::lock_guard guard(recorded.lock);
  return recorded.failure;
}

}  // namespace session
