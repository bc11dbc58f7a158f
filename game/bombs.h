// The hero's time bombs: armed by B, dropped by the next move, ticking once
// a second and clearing a square when they go off.
#pragma once

#include <string>

// Arms a bomb when the frame key is "B", one is left and none is armed.
void arm_bomb(const std::string& key);

// Puts the armed bomb on the hero's cell, in the first free slot.
void drop_bomb();

// One second of every bomb's countdown, and the explosions.
void tick_bombs();
