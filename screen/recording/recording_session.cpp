/*
 * Passes the game's keys and clock readings through a writer and hands the finished lines to a
 * sink. One lock guards the writer, the sink and the failure, because write_from_elsewhere() may
 * come from another thread. Lines go out at start(), at waiting(), at end() and at a clock reading
 * once enough recorded time has passed.
 */
#include "screen/recording/recording_session.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "screen/recording/recording_writer.h"

namespace recording_session {
namespace {

// A game cut off by a kill loses at most this much of its play.
constexpr std::int64_t write_every_ms = 5000;

struct Session {
  std::mutex lock;
  std::optional<recording::Writer> writer;
  Sink sink;
  std::int64_t written_at = 0;  // the reading at the last write
  std::string failure;
};

// Never destroyed: another thread may write the last lines while the
// process ends.
Session& session = *new Session;

// Call with the lock held. The first failure stays: later lines are still taken from the writer
// but not passed on, so the sink gets nothing after a gap.
void write_pending() {
  if (!session.writer) return;
  const std::string lines = session.writer->take();
  if (lines.empty() || !session.failure.empty()) return;
  if (!session.sink.write(lines)) session.failure = "the recording could not be written";
}

}  // namespace

void start(const recording::Header& header, Sink sink) {
  std::lock_guard guard(session.lock);
  session.writer.emplace(header);
  session.sink = std::move(sink);
  session.failure.clear();
  session.written_at = 0;
  write_pending();
}

// Lines not yet written are dropped; failure() keeps its text until the next start().
void stop() {
  std::lock_guard guard(session.lock);
  session.writer.reset();
  session.sink = Sink{};
}

bool active() {
  std::lock_guard guard(session.lock);
  return session.writer.has_value();
}

std::string key(std::string key) {
  std::lock_guard guard(session.lock);
  if (session.writer) session.writer->key(key);
  return key;
}

double clock(double seconds) {
  std::lock_guard guard(session.lock);
  if (!session.writer) return seconds;
  // The game must play on the recorded value, not on `seconds`, or a replay could take another
  // path.
  const double reading = session.writer->clock(seconds);
  const std::int64_t now = session.writer->last_reading();
  // Measured in readings, not in writes: after one at 12000 ms, the next is due at the first
  // reading of 17000 or more.
  if (now - session.written_at >= write_every_ms) {
    session.written_at = now;
    session.writer->close_run();
    write_pending();
  }
  return reading;
}

void rest(double deadline_seconds) {
  std::lock_guard guard(session.lock);
  if (session.writer) session.writer->rest(deadline_seconds);
}

void waiting() {
  std::lock_guard guard(session.lock);
  if (!session.writer) return;
  session.writer->close_run();
  write_pending();
  if (session.sink.sync && session.failure.empty()) session.sink.sync();
}

void end(int code) {
  std::lock_guard guard(session.lock);
  if (!session.writer) return;
  session.writer->end(code);
  write_pending();
  if (session.sink.sync && session.failure.empty()) session.sink.sync();
  // Without a writer, later calls record nothing, so no line can follow the end line.
  session.writer.reset();
}

void write_from_elsewhere() {
  // Gives up when the lock is taken, so that a process that must end is not held up by a slow
  // sink.
  std::unique_lock guard(session.lock, std::try_to_lock);
  if (!guard.owns_lock() || !session.writer) return;
  session.writer->close_run();
  write_pending();
}

std::string failure() {
  std::lock_guard guard(session.lock);
  return session.failure;
}

}  // namespace recording_session
