/*
 * Holds one replay behind free functions and turns its outcomes into hook calls: answers go back
 * to the game, while a parting or an ending goes to part or finish and does not return. Apart from
 * active() and stop(), the functions need a start() before them, as they use the replay without
 * testing for it. Nothing is locked, so calls belong on one thread.
 */
#include "screen/recording/replay_session.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "screen/recording/recording_replay.h"

namespace replay_session {
namespace {

struct Session {
  std::unique_ptr<recording::Replay> replay;
  Hooks hooks;
};

Session session;

// A hook that returns where it must not leaves nothing sane to go on with.
[[noreturn]] void settle(const recording::Replay::Answer& answer) {
  if (answer.outcome == recording::Replay::Outcome::diverged) {
    session.hooks.part(answer.why);
  } else {
    session.hooks.finish(-1);
  }
  std::abort();
}

}  // namespace

void start(std::string text, Hooks hooks) {
  session.hooks = std::move(hooks);
  session.replay = std::make_unique<recording::Replay>(std::move(text));
}

void stop() {
  session.replay.reset();
  session.hooks = Hooks{};
}

bool active() { return session.replay != nullptr; }

const recording::Header& header() { return session.replay->header(); }

int line() { return session.replay->line(); }

std::string key() {
  // Runs before the step is taken, so line() still gives the previous step inside the hook.
  if (session.hooks.look) session.hooks.look();
  recording::Replay::Answer answer = session.replay->key();
  if (answer.outcome != recording::Replay::Outcome::answered) settle(answer);
  return answer.key;
}

double clock() {
  const recording::Replay::Answer answer = session.replay->clock();
  if (answer.outcome != recording::Replay::Outcome::answered) settle(answer);
  // The reading is already taken, but the game gets it only when the hook returns, so a hook that
  // waits holds the game back.
  if (session.hooks.pace) session.hooks.pace(answer.seconds);
  return answer.seconds;
}

void rest(double deadline_seconds) { session.replay->rest(deadline_seconds); }

void waited() { session.replay->waited(); }

void end(int code) {
  const recording::Replay::Answer answer = session.replay->end(code);
  if (answer.outcome == recording::Replay::Outcome::diverged) session.hooks.part(answer.why);
  // Reached when the recording agrees or was cut off before its end line; either way the game's
  // own status is passed on.
  session.hooks.finish(code);
  std::abort();
}

}  // namespace replay_session
