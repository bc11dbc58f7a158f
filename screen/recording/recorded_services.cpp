/*
 * Sends each question about keys and time to the replay if one is active, and otherwise to the
 * live front end, with the recording session told on the way.
 */
#include "screen/recording/recorded_services.h"

#include <string>

#include "screen/keys.h"
#include "screen/recording/recording_session.h"
#include "screen/recording/replay_session.h"
#include "screen/screen.h"

std::string read_key() {
  if (replay_session::active()) return replay_session::key();
  // The key passes through the session, so the game gets what the session returns, not the queue's
  // answer directly.
  return recording_session::key(keys::pop());
}

void wait_key() {
  if (replay_session::active()) return replay_session::waited();
  recording_session::waiting();
  live::wait_key();
}

void rest_until(double seconds) {
  if (replay_session::active()) return replay_session::rest(seconds);
  recording_session::rest(seconds);
  live::rest(seconds, true);
}

// Differs from rest_until() only live, where a key does not cut the rest short.
void pause_until(double seconds) {
  if (replay_session::active()) return replay_session::rest(seconds);
  recording_session::rest(seconds);
  live::rest(seconds, false);
}

double clock_seconds() {
  if (replay_session::active()) return replay_session::clock();
  return recording_session::clock(live::clock_seconds());
}
