/*
 * Turns raw bytes into a verdict: a refusal by the recording check ends it there, and otherwise a
 * replay runs the whole game while a key-read hook checks frames, with exceptions carrying the
 * outcome back.
 */
#include "tests/fuzz/recording_input.h"

#include <string>
#include <variant>

#include "game/flow.h"
#include "game/state.h"
#include "recording/reader.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/checks.h"
#include "tests/long_play/screen_context.h"

namespace recording_fuzz {
namespace {

// Game time a replay may run: a recording's clock can leap a lifetime.
constexpr double longest_run = 3600;

// Thrown from inside the key-read hook to unwind out of run_game with the failed check's text.
struct Fault {
  std::string what;
};

}  // namespace

std::string play(const std::string& bytes) {
  const auto checked = recording::check(bytes);
  if (const auto* error = std::get_if<recording::Error>(&checked)) {
    return error->message.empty() ? "a refusal without a reason" : "";
  }
  headless::reset();
  reset_state();
  long_play::Memory memory;
  bool started = false;
  headless::on_read_key([&] {
    if (long_play::screen_context() != long_play::Context::frame) return;
    // The limit is set once, at the first frame of play, so later frames can't push it further
    // off.
    if (!started) {
      started = true;
      headless::stop_after(longest_run);
    }
    if (std::string fault = long_play::check_frame(memory); !fault.empty()) throw Fault{fault};
  });
  std::string fault;
  try {
    headless::replay(bytes);
    run_game();
    // Reached only if run_game returns; the fine ends arrive as exceptions and leave fault empty.
    fault = "the game returned";
  } catch (const headless::Ended&) {
  } catch (const headless::Stopped& stopped) {
    if (stopped.why.empty()) fault = "stopped without a reason";
  } catch (const Fault& broken) {
    fault = broken.what;
  }
  // The hook refers to memory and started, locals of this call, so it must not outlive them.
  headless::on_read_key(nullptr);
  return fault;
}

}  // namespace recording_fuzz
