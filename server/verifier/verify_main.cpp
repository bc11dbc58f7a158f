// gulpquest-verify: proves what a recording shows. Reads one recording on
// standard input, replays it headless to its end and writes one line of
// JSON (verdict.h) on standard output: the best game the recording
// finished, or why it proves nothing. The server runs one per recording,
// under limits, so a hostile file costs at most those.
//
// With --clock the verdict also holds the recorded clock at each line,
// for the server to set beside the times the lines reached it.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <variant>

#include "game/flow.h"
#include "game/state.h"
#include "recording/reader.h"
#include "screen/daily.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/session.h"
#include "screen/version.h"
#include "server/verifier/game_watch.h"
#include "server/verifier/sandbox.h"
#include "server/verifier/verdict.h"

#if defined(__SANITIZE_ADDRESS__)
#define GULPQUEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GULPQUEST_SANITIZED 1
#endif
#endif

namespace {

bool read_all(std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > recording::max_file_bytes) return true;  // check() refuses it
  }
}

int line_named_in(const std::string& why) {
  static const std::regex line(R"(line (\d+))");
  std::smatch match;
  if (!std::regex_search(why, match, line)) return 0;
  return std::stoi(match[1].str());
}

verdict::Verdict refused(std::string why, int line) {
  verdict::Verdict verdict;
  verdict.error = std::move(why);
  verdict.line = line;
  return verdict;
}

verdict::Verdict prove(const std::string& text, bool with_clock) {
  // The header alone here: the replay checks the whole file as it starts.
  recording::Reader reader(text);
  auto read = reader.header();
  if (const auto* error = std::get_if<recording::Error>(&read)) return refused(error->message, error->line);
  const recording::Header& header = std::get<recording::Header>(read);
  if (header.game_version != GULPQUEST_VERSION) {
    return refused("the recording was made by Gulpquest " + recording::escape_text(header.game_version) +
                       "; this server proves games of Gulpquest " GULPQUEST_VERSION,
                   2);
  }
  verdict::Verdict verdict;
  headless::reset();
  reset_state();
  game_watch::start();
  session::on_replay_reading([&](int line, std::int64_t milliseconds) {
    game_watch::reading(milliseconds);
    if (!with_clock) return;
    if (!verdict.clock.empty() && verdict.clock.back().first == line) {
      verdict.clock.back().second = milliseconds;
    } else {
      verdict.clock.emplace_back(line, milliseconds);
    }
  });
  const std::string ending = headless::play_to_the_end([&text] {
    headless::replay(text);
    run_game();
  });
  if (ending != "ended 0") return refused(ending, line_named_in(ending));
  if (!session::replay_checked()) {
    return refused("the recording was made by a Gulpquest that wrote no check lines; play it again to rank it", 1);
  }
  game_watch::program_ended();
  if (game_watch::finished_games() == 0) return refused("the recording holds no finished game", 0);
  const game_watch::Game& best = game_watch::best();
  verdict.proven = true;
  verdict.score = best.score;
  verdict.level = best.level;
  verdict.food_eaten = best.food_eaten;
  verdict.game_seconds = best.seconds;
  verdict.ended = best.ended;
  verdict.games = game_watch::finished_games();
  verdict.daily = daily::day_in(header.command);
  return verdict;
}

}  // namespace

int main(int argc, char** argv) {
  bool with_clock = false;
  int cpu_seconds = 30;
  long memory_bytes = 0;
  for (int at = 1; at < argc; ++at) {
    if (std::strcmp(argv[at], "--clock") == 0) with_clock = true;
    if (std::strcmp(argv[at], "--cpu") == 0 && at + 1 < argc) cpu_seconds = std::atoi(argv[++at]);
    if (std::strcmp(argv[at], "--memory") == 0 && at + 1 < argc) memory_bytes = std::atol(argv[++at]);
  }
  sandbox::limit_self(cpu_seconds, memory_bytes);
  std::string text;
  if (!read_all(text)) {
    std::puts(verdict::to_json(refused("the recording could not be read", 0)).c_str());
    return 1;
  }
#ifndef GULPQUEST_SANITIZED
  // The sanitizers' own reports need files and threads.
  if (!sandbox::lock_down()) std::fputs("gulpquest-verify: no system call filter here\n", stderr);
#endif
  const verdict::Verdict verdict = prove(text, with_clock);
  std::puts(verdict::to_json(verdict).c_str());
  std::fflush(stdout);
  return 0;
}
