// A recording of a long-play game on the test front end that gets to a
// level, for the tests of the replay viewer's level keys.
#pragma once

#include <string>

namespace level_recording {

// The first long-play game (by seed) whose four minutes reach `level`,
// quit at their end; "" when none of the first 40 does.
std::string reaching(int level);

}  // namespace level_recording
