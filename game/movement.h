// The hero's four move steps, one per arrow key.
#pragma once

#include <string>

// Runs the up, left, right and down steps in that order with the frame key;
// at most one of them acts.
void move_player(const std::string& key);
