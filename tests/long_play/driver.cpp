/*
 * Runs whole programs of the game and watches them from a hook that fires when the game reads a
 * key. drive lets a seeded player make up the programs as they run, while replay feeds in keys
 * already written down; both go through run_program. At each reading, observe works out from the
 * screen where the game stands, keeps the tally, checks play frames and then lets the player act.
 * A program ends by an exception thrown through run_game, and the first fault ends the whole run.
 * Game and front end are global, so programs run strictly one after another.
 */
#include "tests/long_play/driver.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "tests/long_play/checks.h"
#include "tests/long_play/player.h"
#include "tests/long_play/screen_context.h"

namespace long_play {
namespace {

constexpr double first_clock = 1000;

// Thrown out of the game by a check that failed.
struct Fault {
  std::string what;
};

// One program as the driver watches it.
struct Watch {
  Program* program = nullptr;
  Player* player = nullptr;  // nullptr when replaying
  Tally* tally = nullptr;
  Memory memory;
  Context last_context = Context::other;
  // 0 means that no frame of this game has been counted yet.
  std::int32_t last_level = 0;
  std::int32_t last_lives = 0;
  std::int32_t last_killed = 0;
};

void count_frame(Watch& watch) {
  Tally& tally = *watch.tally;
  ++tally.frames;
  // Without the test for 0, the first frame of a game would count as a cleared level.
  if (watch.last_level != 0 && level > watch.last_level) tally.level_clears += 1;
  // A lost life counts only within one level. As last_level is 0 at the start of a game, the lives
  // left over from the game before are not compared, and begin_game need not reset them.
  if (watch.last_level == level && lives < watch.last_lives) tally.catches += 1;
  if (monsters_killed > watch.last_killed) {
    // Two monsters killed between two frames make one killing blast and two monsters.
    tally.killing_blasts += 1;
    tally.monsters_killed += monsters_killed - watch.last_killed;
  }
  watch.last_killed = monsters_killed;
  watch.last_level = level;
  watch.last_lives = lives;
  tally.highest_level = std::max(tally.highest_level, level);
}

// A new game begins with a lower score and at level 1.
void begin_game(Watch& watch) {
  watch.memory = Memory{};
  watch.last_level = 0;
  watch.last_killed = 0;
  watch.tally->games += 1;
}

void observe(Watch& watch) {
  const Context context = screen_context();
  // The title may read keys more than once, so only the change into it begins a game.
  if (context == Context::title && watch.last_context != Context::title) {
    begin_game(watch);
    // The title has already set the level to 1 when it waits for a key, so the warp has to come
    // here to last. A game begun from the game over question gets no warp.
    if (watch.program->warp != 0) level = watch.program->warp;
  }
  if (context == Context::level_prompt && watch.last_context == Context::game_over) {
    watch.tally->games_over_again += 1;
    begin_game(watch);
  }
  // Updated after the comparisons above and before anything below can throw. When the program
  // ends, it still names the question last answered, which ended relies on.
  watch.last_context = context;
  if (context == Context::frame) {
    count_frame(watch);
    // The check comes before the player's turn, so a broken frame stops the run before the player
    // reacts to it.
    if (std::string fault = check_frame(watch.memory); !fault.empty()) throw Fault{fault};
    if (watch.player != nullptr) play_frame(*watch.player);
  } else if (watch.player != nullptr) {
    answer(*watch.player, context);
  }
}

std::string where(const Watch& watch, std::size_t index) {
  return "program " + std::to_string(index + 1) + ", clock " + std::to_string(headless::now()) + ", level " +
         std::to_string(level) + ", frame " + std::to_string(watch.tally->frames) + ": ";
}

void ended(Watch& watch, int code, std::string& fault) {
  if (code != 0) fault = "the program ended with " + std::to_string(code);
  if (watch.last_context == Context::quit_question) watch.tally->quits += 1;
  if (watch.last_context == Context::game_over) watch.tally->games_over_ended += 1;
}

// This must match the front end's wording exactly; any other text makes a replay that runs out of
// keys count as a fault.
bool ran_out_of_script(const std::string& why) { return why == "waiting for a key the script does not hold"; }

// Runs one program to its end; "" or the fault it met.
std::string run_program(Program& program, Player* player, Tally& tally, std::size_t index) {
  // The reset comes first, so the stop time, the clock step and the keys below apply to the new
  // program's clock.
  headless::reset(program.start);
  reset_state();
  // A stop of 0 sets no time limit.
  if (program.stop > 0) headless::stop_at(program.stop);
  headless::set_clock_step(program.clock_step);
  if (player == nullptr) {
    // A replay queues its keys up front at their absolute clock times; with a live player they
    // come while the game runs.
    for (const TimedKey& key : program.keys) headless::type_at(key.seconds, key.key);
  }
  Watch watch;
  watch.program = &program;
  watch.player = player;
  watch.tally = &tally;
  headless::on_read_key([&watch] { observe(watch); });
  std::string fault;
  try {
    run_game();
    // The game is expected to leave by an exception, so a plain return is itself a fault.
    fault = "the game returned";
  } catch (const headless::Ended& end) {
    ended(watch, end.code, fault);
  } catch (const headless::Stopped& stop) {
    const bool time_up = stop.why == "the clock passed the test's time limit";
    // Reaching the time limit is a normal end. Running out of keys is one only in a replay, as a
    // live player should have an answer to every wait.
    if (!time_up && !(player == nullptr && ran_out_of_script(stop.why))) fault = stop.why;
  } catch (const Fault& broken) {
    fault = broken.what;
  }
  // The hook holds a reference to the local watch, so it must be gone before this function
  // returns.
  headless::on_read_key(nullptr);
  tally.programs += 1;
  tally.seconds += headless::now() - program.start;
  tally.keys += static_cast<std::int64_t>(program.keys.size());
  return fault.empty() ? "" : where(watch, index) + fault;
}

}  // namespace

void add(Tally& all, const Tally& one) {
  all.frames += one.frames;
  all.seconds += one.seconds;
  all.keys += one.keys;
  all.programs += one.programs;
  all.games += one.games;
  all.catches += one.catches;
  all.killing_blasts += one.killing_blasts;
  all.monsters_killed += one.monsters_killed;
  all.level_clears += one.level_clears;
  all.quits += one.quits;
  all.games_over_again += one.games_over_again;
  all.games_over_ended += one.games_over_ended;
  all.highest_level = std::max(all.highest_level, one.highest_level);
}

std::string write_failure(std::uint32_t seed, const Script& script) {
  const std::string file = "long_play_failure_" + std::to_string(seed) + ".txt";
  std::ofstream out(file);
  write_script(out, script);
  return file;
}

Outcome drive(std::uint32_t seed, double seconds) {
  Outcome outcome;
  Player player = make_player(seed);
  // The seed also moves the starting clock, by 0 to 99,999 seconds: seed 21 starts at 1021.
  double clock = first_clock + seed % 100'000;
  const double end = clock + seconds;
  while (clock < end && outcome.fault.empty()) {
    outcome.script.push_back(Program{clock, choose_warp(player), end, 0.001, {}});
    // Taken after the push, which may move the earlier programs in memory; for the same reason the
    // player gets a new pointer each time round.
    Program& program = outcome.script.back();
    player.program = &program;
    outcome.fault = run_program(program, &player, outcome.tally, outcome.script.size() - 1);
    // The next program starts where this one's clock stopped plus a pause, so the key times of a
    // script keep rising from program to program.
    clock = headless::now() + pause_between_programs(player);
  }
  return outcome;
}

Outcome replay(const Script& script) {
  Outcome outcome;
  outcome.script = script;
  // Programs after the first fault are not run.
  for (std::size_t i = 0; i < outcome.script.size() && outcome.fault.empty(); ++i) {
    outcome.fault = run_program(outcome.script[i], nullptr, outcome.tally, i);
  }
  return outcome;
}

}  // namespace long_play
