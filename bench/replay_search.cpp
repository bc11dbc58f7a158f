// gulpquest-replay-search: looks for the recordings that cost the prover the
// most replay work for their size, as gulpquest-verify replays them
// (headless, to the end).
//
//   gulpquest-replay-search make-idle SEED OUT
//       a real game of level 1 played by the long-play player until every
//       monster is bombed while food is left, whose last count becomes
//       1000000000: the game then stands idle for as long as that lasts
//   gulpquest-replay-search make-still HOURS OUT
//       a real game whose player only starts levels and games, never
//       moving, for HOURS of game time: caught again and again
//   gulpquest-replay-search pad-question FILE BYTES OUT
//       FILE's quit question answered by wrong keys before its N, up to
//       BYTES in all
//   gulpquest-replay-search cost FILE...
//       the frames, clock readings and CPU time of each file's replay
//   gulpquest-replay-search search OUT SECONDS FILE...
//       mutates the files' lines for SECONDS, keeps whatever makes the most
//       replay work a byte (frames and clock readings: CPU time is too noisy
//       a measure of small files), and writes the worst one found to OUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/flow.h"
#include "game/state.h"
#include "recording/reader.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "tests/long_play/player.h"
#include "tests/long_play/screen_context.h"

namespace {

// A replay that reads more keys than this is stopped: the search looks for
// costly files, not for ones that run all day.
constexpr std::int64_t most_frames = 20'000'000;

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

bool idle_with_food_left() {
  if (level != 1 || level_over != 0) return false;
  for (const Monster& monster : monsters) {
    if (monster.dead == 0) return false;
  }
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].fuse >= 1) return false;
  }
  for (const FoodItem& item : food) {
    if (item.eaten == 0) return true;
  }
  return false;
}

// The recording up to two idle seconds past the moment every monster of
// level 1 lies dead, its last count stretched; "" where the player died or
// ate everything first.
std::string make_idle(std::uint32_t seed) {
  long_play::Player player = long_play::make_player(seed);
  player.storminess = 0;
  long_play::Program program{1000.0 + seed, 0, 0, 0.001, {}};
  player.program = &program;
  headless::reset(program.start);
  reset_state();
  headless::record("");
  headless::stop_after(600);
  bool idle = false;
  headless::on_read_key([&] {
    if (idle) return;
    const long_play::Context context = long_play::screen_context();
    if (context == long_play::Context::frame && idle_with_food_left()) {
      // The keys already typed arrive first; then nothing more is typed.
      if (headless::keys_scripted() == 0 && headless::keys_waiting() == 0) {
        idle = true;
        headless::stop_after(2);
      }
      return;
    }
    if (context == long_play::Context::frame) {
      long_play::play_frame(player);
    } else {
      long_play::answer(player, context);
    }
  });
  const std::string ending = headless::play_to_the_end(run_game);
  headless::on_read_key(nullptr);
  if (!idle || !idle_with_food_left()) {
    std::fprintf(stderr, "seed %u: %s, level %d, %d monsters killed\n", seed, ending.c_str(), level, monsters_killed);
    return "";
  }
  std::string text = headless::recorded();
  // The last line is the count of the idle seconds.
  const std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string::npos || text[last + 1] < '0' || text[last + 1] > '9') return "";
  return text.substr(0, last + 1) + "1000000000\n";
}

// A player who only starts levels and games and never moves: the monsters
// catch the hero again and again, each catch after as many frames of
// play as the level's monsters take, for `seconds` of game time.
std::string make_still(double seconds) {
  headless::reset(1000.0);
  reset_state();
  headless::record("");
  headless::stop_after(seconds);
  headless::on_read_key([] {
    if (headless::keys_waiting() > 0 || headless::keys_scripted() > 0) return;
    const long_play::Context context = long_play::screen_context();
    if (context == long_play::Context::game_over) headless::type_after(0.5, "y");
    if (context == long_play::Context::title || context == long_play::Context::level_prompt) {
      headless::type_after(0.5, " ");
    }
  });
  headless::play_to_the_end(run_game);
  headless::on_read_key(nullptr);
  return headless::recorded();
}

// The quit question of `text` answered, before its N, by wrong keys until
// the file is `bytes` long: each a wait of the replay's, and in a checked
// recording each with the question's check line.
std::string pad_question(const std::string& text, std::size_t bytes) {
  const std::size_t answer = text.find("\n'n\n");
  if (answer == std::string::npos) return "";
  const std::size_t check = text.rfind("\ncheck ", answer);
  const bool checked = check != std::string::npos && text.find('\n', check + 1) == answer;
  const std::string wrong = "'x\n" + (checked ? text.substr(check + 1, answer - check) : "");
  std::string padded = text.substr(0, answer + 1);
  while (padded.size() + wrong.size() + (text.size() - answer - 1) <= bytes) padded += wrong;
  return padded + text.substr(answer + 1);
}

struct Cost {
  std::int64_t frames = 0;
  std::int64_t readings = 0;
  double cpu = 0;
  std::string ending;
};

// Replayed as the prover replays it.
Cost cost_of(const std::string& text) {
  Cost cost;
  headless::reset();
  reset_state();
  headless::on_read_key([&cost] {
    if (++cost.frames > most_frames) throw headless::Stopped{"stopped after too many frames"};
  });
  const double start = cpu_seconds();
  cost.ending = headless::play_to_the_end([&text] {
    headless::replay(text);
    run_game();
  });
  cost.cpu = cpu_seconds() - start;
  cost.readings = headless::clock_reads();
  headless::on_read_key(nullptr);
  return cost;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One change to the steps (never the four header lines): a count made
// long, a line dropped, doubled or moved, a block repeated, or a new step.
std::string mutate(const std::string& text, std::mt19937& random) {
  std::vector<std::string> lines = lines_of(text);
  if (lines.size() < 6) return text;
  const auto pick = [&](std::size_t from) {
    return std::uniform_int_distribution<std::size_t>(from, lines.size() - 1)(random);
  };
  const std::size_t at = pick(4);
  static const char* const steps[] = {"1000000000", "1", "5", "+401", "+1001", "+1", "-1",      "U",
                                      "D",          "L", "R", "'b",   "%1B",   "'n", "+600000", "999999999"};
  switch (random() % 6) {
    case 0:
      if (!lines[at].empty() && lines[at][0] >= '1' && lines[at][0] <= '9') lines[at] = "1000000000";
      break;
    case 1:
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    case 2:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
      break;
    case 3: {
      const std::size_t end = std::min(lines.size(), at + 1 + random() % 40);
      const std::vector<std::string> block(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                           lines.begin() + static_cast<std::ptrdiff_t>(end));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), block.begin(), block.end());
      break;
    }
    case 4:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), steps[random() % std::size(steps)]);
      break;
    default:
      std::swap(lines[at], lines[pick(4)]);
  }
  return text_of(lines);
}

int make_idle_command(int argc, char** argv) {
  if (argc != 4) return 2;
  for (std::uint32_t seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));; ++seed) {
    const std::string text = make_idle(seed);
    if (text.empty()) continue;
    std::printf("seed %u: %zu bytes\n", seed, text.size());
    return write_file(argv[3], text) ? 0 : 1;
  }
}

int make_still_command(int argc, char** argv) {
  if (argc != 4) return 2;
  return write_file(argv[3], make_still(std::atof(argv[2]) * 3600)) ? 0 : 1;
}

int pad_question_command(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string padded = pad_question(read_file(argv[2]), std::strtoul(argv[3], nullptr, 10));
  return !padded.empty() && write_file(argv[4], padded) ? 0 : 1;
}

int cost_command(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const std::string text = read_file(argv[i]);
    const Cost cost = cost_of(text);
    std::printf("%s: %zu bytes, %lld frames, %lld readings, %.3f s CPU: %s\n", argv[i], text.size(),
                static_cast<long long>(cost.frames), static_cast<long long>(cost.readings), cost.cpu,
                cost.ending.c_str());
  }
  return 0;
}

int search_command(int argc, char** argv) {
  if (argc < 5) return 2;
  const double seconds = std::atof(argv[3]);
  std::mt19937 random(12345);
  struct Kept {
    std::string text;
    double per_byte;
  };
  std::vector<Kept> pool;
  const auto work_per_byte = [](const std::string& text) {
    const Cost cost = cost_of(text);
    return static_cast<double>(cost.frames + cost.readings) / static_cast<double>(text.size());
  };
  for (int i = 4; i < argc; ++i) {
    const std::string text = read_file(argv[i]);
    pool.push_back({text, work_per_byte(text)});
  }
  const double until = cpu_seconds() + seconds;
  Kept worst = *std::max_element(pool.begin(), pool.end(), [](auto& a, auto& b) { return a.per_byte < b.per_byte; });
  for (int round = 0; cpu_seconds() < until; ++round) {
    const Kept& parent = pool[random() % pool.size()];
    std::string child = parent.text;
    for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) child = mutate(child, random);
    if (child.size() > (1u << 20) || std::holds_alternative<recording::Error>(recording::check(child))) continue;
    const double per_byte = work_per_byte(child);
    if (per_byte <= parent.per_byte * 0.9) continue;
    if (per_byte > worst.per_byte) {
      worst = {child, per_byte};
      std::printf("round %d: %zu bytes, %.1f frames and readings a byte\n", round, worst.text.size(), worst.per_byte);
      std::fflush(stdout);
    }
    pool.push_back({std::move(child), per_byte});
    if (pool.size() > 64) {
      std::sort(pool.begin(), pool.end(), [](auto& a, auto& b) { return a.per_byte > b.per_byte; });
      pool.resize(48);
    }
  }
  return write_file(argv[2], worst.text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  int status = 2;
  if (command == "make-idle") status = make_idle_command(argc, argv);
  if (command == "make-still") status = make_still_command(argc, argv);
  if (command == "pad-question") status = pad_question_command(argc, argv);
  if (command == "cost") status = cost_command(argc, argv);
  if (command == "search") status = search_command(argc, argv);
  if (status == 2) {
    std::fprintf(stderr,
                 "usage: gulpquest-replay-search make-idle SEED OUT\n"
                 "       gulpquest-replay-search make-still HOURS OUT\n"
                 "       gulpquest-replay-search pad-question FILE BYTES OUT\n"
                 "       gulpquest-replay-search cost FILE...\n"
                 "       gulpquest-replay-search search OUT SECONDS FILE...\n");
  }
  return status;
}
