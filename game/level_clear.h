// The end of a level by eating its last food item.
#pragma once

#include <cstdint>

// 0 while food remains (after repainting the first uneaten item); 1 once the
// bonus, message and wipe of a cleared level have run.
std::int32_t check_level_clear();
