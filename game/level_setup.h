// The building of a level and the one question asked of a playfield cell.
#pragma once

#include <cstdint>

#include "game/state.h"

// Lays out a level for the current `level`: counts, food, monsters, bomb
// slots and the hero's start.
void setup_level();

// 1 = free, 0 = blocked (outside the playfield, a live monster, a bomb whose
// fuse runs), -i = uneaten food item i (food is looked at first).
std::int32_t query_cell(std::int32_t x, std::int32_t y);

// What stands on a cell, for the routines that redraw it.
bool uneaten_food_at(std::int32_t x, std::int32_t y);
bool live_monster_at(std::int32_t x, std::int32_t y);
const Bomb* counting_bomb_at(std::int32_t x, std::int32_t y);  // nullptr when none
