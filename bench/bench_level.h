// What the benchmarks stand on: a fresh headless machine whose clock never
// moves, so every level is laid out from the same seed and no wait in the
// game can end.
#pragma once

#include <cstdint>

// A fresh machine and a new game at `number`; the level is not built yet.
void start_game_at_level(std::int32_t number);

// Live monsters and uneaten food of the level as it stands.
std::int32_t live_monsters();
std::int32_t food_left();
