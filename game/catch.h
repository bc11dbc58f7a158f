// What happens when a monster steps onto the hero.
#pragma once

// Marks the hero's cell, takes a life, settles the long-life bonus, shows
// the message over a red wipe and ends the level; after the last life, the
// game-over screen.
void catch_hero();
