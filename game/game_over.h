// The screen after the last life: the game's figures and another go.
#pragma once

// Shows the figures and waits for Y (a new game) or N (ends the program).
void show_game_over();
