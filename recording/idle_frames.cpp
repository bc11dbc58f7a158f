#include "recording/idle_frames.h"

#include <algorithm>

#include "recording/format.h"

namespace idle_frames {

double deadline(const Clocks& clocks, const Paces& paces) {
  return std::min(clocks.monster + paces.monster, clocks.bomb + paces.bomb);
}

Passed pass(const Clocks& clocks, const Paces& paces, std::int64_t last_reading, std::int64_t answers_left,
            std::int64_t clock_left, bool idle) {
  Passed passed{0, 0, last_reading, clocks};
  for (;;) {
    // The rest ends on the first millisecond past its deadline, and every
    // reading of the frame after it is that one (recording::Forecast).
    const std::int64_t reading =
        std::max(recording::to_milliseconds(deadline(passed.clocks, paces)) + 1, passed.last_reading);
    const double seconds = recording::to_seconds(reading);
    const bool monsters_due = seconds - passed.clocks.monster > paces.monster;
    const bool bombs_due = seconds - passed.clocks.bomb > paces.bomb;
    const std::int64_t answers = 3 + (monsters_due ? 1 : 0) + (bombs_due ? 1 : 0);
    if (passed.answers + answers >= answers_left || reading - last_reading > clock_left) return passed;
    if (!monsters_due && !bombs_due) {
      // Every frame from here on is this one again, to the end of the count.
      const std::int64_t more = (answers_left - 1 - passed.answers) / answers;
      passed.frames += more;
      passed.answers += more * answers;
      passed.last_reading = reading;
      return passed;
    }
    if (!idle) return passed;
    if (monsters_due) passed.clocks.monster = seconds;
    if (bombs_due) passed.clocks.bomb = seconds;
    passed.answers += answers;
    passed.last_reading = reading;
    ++passed.frames;
  }
}

}  // namespace idle_frames
