#include "game/level_clear.h"

std::int32_t check_level_clear() { return 0; }
