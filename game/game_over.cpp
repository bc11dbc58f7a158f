#include "game/game_over.h"

void show_game_over() {}
