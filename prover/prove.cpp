#include "prover/prove.h"

#include <sodium.h>

#include <algorithm>
#include <regex>
#include <string>
#include <variant>

#include "game/flow.h"
#include "game/state.h"
#include "prover/game_watch.h"
#include "prover/identity.h"
#include "screen/cells.h"
#include "screen/daily.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "recording/reader.h"
#include "screen/recording/session.h"
#include "screen/version.h"

namespace prove {
namespace {

const std::regex& line_words() {
  static const std::regex line(R"(line (\d+))");
  return line;
}

int line_named_in(const std::string& why) {
  std::smatch match;
  if (!std::regex_search(why, match, line_words())) return 0;
  return std::stoi(match[1].str());
}

verdict::Verdict proven(const recording::Header& header, identity::Answers& answers) {
  const game_watch::Game& best = game_watch::best();
  verdict::Verdict verdict;
  verdict.outcome = verdict::Outcome::proven;
  verdict.proven = true;
  verdict.score = best.score;
  verdict.level = best.level;
  verdict.food_eaten = best.food_eaten;
  verdict.game_seconds = best.seconds;
  verdict.ended = best.ended;
  verdict.games = game_watch::finished_games();
  verdict.daily = daily::day_in(header.command);
  verdict.command = header.command;
  verdict.identity = answers.hash();
  verdict.marks = best.marks;
  return verdict;
}

}  // namespace

void warm_up() {
  // The prover reads cells, never pixels.
  cells::paint_picture(false);
  line_words();
  // Nothing to do when it fails: the hash then takes its portable way.
  if (sodium_init() < 0) return;
}

verdict::Verdict recording(const std::string& text, bool with_clock) {
  // The header alone here: the replay checks the whole file as it starts.
  recording::Reader reader(text);
  auto read = reader.header();
  if (const auto* error = std::get_if<recording::Error>(&read)) return verdict::refused(error->message, error->line);
  const recording::Header& header = std::get<recording::Header>(read);
  // A recording without check lines is never ranked: say so before
  // replaying it, which would cost its whole length for nothing.
  if (reader.version() < recording::format_version) {
    return verdict::refused("the recording was made by a Gulpquest that wrote no check lines; play it again to rank it",
                            1);
  }
  if (header.game_version != GULPQUEST_VERSION) {
    return verdict::refused("the recording was made by Gulpquest " + recording::escape_text(header.game_version) +
                                "; this server proves games of Gulpquest " GULPQUEST_VERSION,
                            2);
  }
  std::vector<std::pair<int, std::int64_t>> clock;
  identity::Answers answers(header.command);
  headless::reset();
  reset_state();
  game_watch::start();
  session::on_replay_key([&](const std::string& key) { answers.key(key); });
  session::on_replay_reading([&](int line, std::int64_t milliseconds) {
    game_watch::reading(milliseconds);
    answers.reading(milliseconds);
    if (!with_clock) return;
    if (!clock.empty() && clock.back().first == line) {
      clock.back().second = milliseconds;
    } else {
      clock.emplace_back(line, milliseconds);
    }
  });
  const std::string ending = headless::play_to_the_end([&text] {
    headless::replay(text);
    run_game();
  });
  if (ending != "ended 0") return verdict::refused(ending, line_named_in(ending));
  if (!session::replay_checked()) {
    return verdict::refused("the recording was made by a Gulpquest that wrote no check lines; play it again to rank it",
                            1);
  }
  // Every checked recording ends with the moment its game ended, a reading
  // the game never asked for: the last, which the hash leaves out.
  game_watch::program_ended();
  if (game_watch::finished_games() == 0) return verdict::refused("the recording holds no finished game", 0);
  verdict::Verdict verdict = proven(header, answers);
  verdict.clock = std::move(clock);
  return verdict;
}

}  // namespace prove
