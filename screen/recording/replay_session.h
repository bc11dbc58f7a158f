// The game being replayed: the front ends ask here instead of the keyboard
// and the clock, on the game's thread. How the replay is paced and what
// ends it belong to the front end, through the hooks.
#pragma once

#include <functional>
#include <string>

#include "screen/recording/recording_format.h"

namespace replay_session {

struct Hooks {
  std::function<void(double seconds)> pace;  // before the game is given a reading
  std::function<void()> look;                // at every key read
  // These two must not return: the replay parts from the recording (why),
  // or it is over (the game's status, or -1 where the recording ran out).
  std::function<void(const std::string& why)> part;
  std::function<void(int code)> finish;
};

// The text must have passed recording::check().
void start(std::string text, Hooks hooks);
void stop();
bool active();
const recording::Header& header();
int line();  // the line the replay stands on

std::string key();
double clock();
void rest(double deadline_seconds);
void waited();
[[noreturn]] void end(int code);

}  // namespace replay_session
