// Whole games replayed from program start: a clock start (which seeds the
// generator), a key script and a stop time give one exact game, and what the
// screen shows at the end must match the recording to the cell. A change to
// any rule that alters play shows up here as a difference to look at.
//
// Each recording in tests/replays/ holds its script (and, with "args:", the
// game's command line) and the screen it must end on, as text (code page
// 437 shown as Unicode) and as one hex colour digit a cell ('.' for a blank
// one). GULPQUEST_UPDATE_REPLAYS=1 rewrites the screens from the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/state.h"
#include "screen/cp437.h"
#include "tests/game/game_test.h"
#include "tools/key_script.h"

namespace {

struct Recording {
  std::filesystem::path path;
  std::vector<std::string> header;  // every line before the screen
  double start = 1000;
  double until = 1;
  std::string keys;
  std::string arguments;  // the game's command line, "" unless "args:" says
  std::string screen;     // the lines after "screen:"
};

std::string field(const std::string& line, const std::string& name) {
  return line.rfind(name + ":", 0) == 0 ? line.substr(name.size() + 1) : std::string();
}

Recording read_recording(const std::filesystem::path& path) {
  Recording recording;
  recording.path = path;
  std::ifstream in(path);
  std::string line;
  bool in_screen = false;
  while (std::getline(in, line)) {
    if (in_screen) {
      recording.screen += line + "\n";
      continue;
    }
    if (line == "screen:") {
      in_screen = true;
      continue;
    }
    recording.header.push_back(line);
    if (const std::string v = field(line, "start"); !v.empty()) recording.start = std::stod(v);
    if (const std::string v = field(line, "until"); !v.empty()) recording.until = std::stod(v);
    if (const std::string v = field(line, "keys"); !v.empty()) recording.keys = v;
    if (const std::string v = field(line, "args"); !v.empty()) recording.arguments = v;
  }
  return recording;
}

// The screen as a player sees it, then the colour of every cell, then the
// figures of the game.
std::string describe_screen(const GameRun& run) {
  std::string text;
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      const std::uint8_t code = headless::cell(row, column).code;
      cp437::append_utf8(text, code == 0 ? U' ' : cp437::characters[code]);
    }
    text += "\n";
  }
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      const cells::Cell cell = headless::cell(row, column);
      const bool blank = cell.code == 0 || cell.code == ' ';
      text += blank ? '.' : "0123456789abcdef"[cell.color & 15];
    }
    text += "\n";
  }
  std::ostringstream figures;
  figures << "outcome: " << (run.outcome == GameRun::ended ? "ended " + std::to_string(run.code) : "playing") << "\n"
          << "level: " << level << "  lives: " << lives << "  score: " << score << "  food eaten: " << food_eaten
          << "  monsters killed: " << monsters_killed << "\n";
  return text + figures.str();
}

GameRun replay(const Recording& recording) {
  headless::reset(recording.start);
  reset_state();
  headless::set_arguments(recording.arguments);
  std::vector<ScriptedKey> keys;
  const std::string problem = parse_key_script(recording.keys, keys);
  EXPECT_EQ(problem, "") << recording.path;
  for (const ScriptedKey& key : keys) headless::type_at(recording.start + key.seconds, key.key);
  headless::stop_at(recording.start + recording.until);
  return run_game_code(run_game);
}

std::vector<std::filesystem::path> recordings() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(GULPQUEST_REPLAYS)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class Replay : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Replay, EndsOnTheRecordedScreen) {
  const Recording recording = read_recording(GetParam());
  const std::string seen = describe_screen(replay(recording));
  if (std::getenv("GULPQUEST_UPDATE_REPLAYS")) {
    std::ofstream out(recording.path);
    for (const std::string& line : recording.header) out << line << "\n";
    out << "screen:\n" << seen;
    return;
  }
  EXPECT_EQ(seen, recording.screen) << "replaying " << recording.path.filename();
}

TEST_P(Replay, PlaysTheSameTwice) {
  const Recording recording = read_recording(GetParam());
  const std::string first = describe_screen(replay(recording));
  EXPECT_EQ(describe_screen(replay(recording)), first);
}

INSTANTIATE_TEST_SUITE_P(Recordings, Replay, ::testing::ValuesIn(recordings()), [](const auto& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
