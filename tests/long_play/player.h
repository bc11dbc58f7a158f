// The driver's player: steers Pelto to the nearest food, bombs monsters
// that come close, and in between presses anything at all, in bursts past
// the key queue's 15, or nothing for minutes on end. Every key it types is
// written into the program's script.
#pragma once

#include <cstdint>
#include <random>

#include "tests/long_play/screen_context.h"
#include "tests/long_play/script.h"

namespace long_play {

struct Player {
  std::mt19937 random;
  Program* program = nullptr;  // where typed keys are written down
  bool bomb_dropping = false;  // a B was typed; the next move drops the bomb
  double storminess = 0.2;     // the share of moves that press a random key
};

Player make_player(std::uint32_t seed);

// A level to warp the first game to, or 0 to begin at level 1.
std::int32_t choose_warp(Player& player);

// A frame of play: once the keys typed before have all been read, chooses
// the next from what the game shows and types it 0.1-0.3 s on, now and then
// after a pause or minutes of silence; a storm may be a burst of keys.
void play_frame(Player& player);

// Answers the title, a level's prompt and the questions, when no key is on
// its way already.
void answer(Player& player, Context context);

// A clock gap between two programs.
double pause_between_programs(Player& player);

}  // namespace long_play
