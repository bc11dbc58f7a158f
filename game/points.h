// The one way points are given.
#pragma once

#include <cstdint>

// Repeats `steps` times: 5 points, and a life when the score reaches a
// multiple of 500.
void award_points(std::int32_t steps);
