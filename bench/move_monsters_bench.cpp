// How long one step of every monster takes. Each step starts from the same
// laid-out level, with the monsters next to the hero taken out, so that no
// monster can reach him and no catch (with its wipe) ever runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/bench_level.h"
#include "game/level_setup.h"
#include "game/monsters.h"
#include "game/state.h"

namespace {

void keep_hero_out_of_reach() {
  for (Monster& monster : monsters) {
    if (std::abs(monster.x - player_x) + std::abs(monster.y - player_y) <= 1) monster.dead = 1;
  }
}

void move_monsters_at(benchmark::State& state) {
  start_game_at_level(static_cast<std::int32_t>(state.range(0)));
  setup_level();
  keep_hero_out_of_reach();
  const OneBased<Monster> laid_out = monsters;
  for (auto _ : state) {
    monsters = laid_out;
    const auto start = std::chrono::steady_clock::now();
    move_monsters();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["monsters"] = live_monsters();
}

BENCHMARK(move_monsters_at)->ArgName("level")->Arg(1)->Arg(20)->Arg(214)->UseManualTime();

}  // namespace
