// The queue of key texts between whoever hears the keyboard and the game:
// at most 15 wait; one more drops the oldest. Safe to fill from one thread
// while another reads.
#pragma once

#include <string>
#include <string_view>

#include "recording/named_keys.h"

namespace keys {

// The named keys are code 255 and a letter; every front end gives them,
// and recordings write them, by these letters (recording/named_keys.h).
namespace named = named_keys;

// A named key's text.
inline std::string named_key(char letter) { return std::string{named::code, letter}; }

constexpr int capacity = 15;

void push(const std::string& key);
std::string pop();  // "" when empty
bool waiting();
int count();  // how many wait
void clear();

// Waits until a key is queued or the time passes; true when one waits.
bool wait_for(double seconds);

// Waits until a key is queued, however long that takes.
void wait();

}  // namespace keys
