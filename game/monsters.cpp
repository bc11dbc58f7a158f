#include "game/monsters.h"

void move_monsters() {}
