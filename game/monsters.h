// The monsters' step and what happens when one catches the hero.
#pragma once

// One step for every live monster; may end the level, or the game.
void move_monsters();
