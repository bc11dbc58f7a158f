#include "game/movement.h"

void move_player(const std::string&) {}
