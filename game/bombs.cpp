#include "game/bombs.h"

void arm_bomb(const std::string&) {}
void drop_bomb() {}
void tick_bombs() {}
