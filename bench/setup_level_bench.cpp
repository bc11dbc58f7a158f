// How long setup_level takes to lay out a level, from the first level to
// past the one whose food and monsters fill all 760 cells of the playfield.
#include <benchmark/benchmark.h>

#include "bench/bench_level.h"
#include "game/level_setup.h"

namespace {

void setup_level_at(benchmark::State& state) {
  start_game_at_level(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) setup_level();
  state.counters["food"] = food_left();
  state.counters["monsters"] = live_monsters();
}

BENCHMARK(setup_level_at)->ArgName("level")->Arg(1)->Arg(20)->Arg(100)->Arg(214)->Arg(300)->Arg(400);

// Every level from 1 to 400 laid out once: the whole climb a game could make.
void setup_every_level_to_400(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int32_t number = 1; number <= 400; ++number) {
      start_game_at_level(number);
      setup_level();
    }
  }
}

BENCHMARK(setup_every_level_to_400)->Unit(benchmark::kMillisecond);

}  // namespace
