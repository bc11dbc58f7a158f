// The game's spine: the title screen once, then one level after another.
#pragma once

#include <string>

// Program entry: creates the arrays, shows the title and plays levels until
// one of the two quit paths ends the process.
void run_game();

// Sets up a game, opens the screen and shows the title until a key waits.
void show_title();

// Builds, draws and plays one level; returns when level_over is 1 at the
// end of a frame.
void play_level();

// Reads keys and throws them away until none is waiting.
void flush_keys();

// Shows the quit question and waits for Y or N; Y ends the program.
void ask_quit();

// Waits for a key until one is Y or N, in either case, and answers it
// upper-cased; every other key is read and ignored.
std::string wait_for_yes_or_no();
