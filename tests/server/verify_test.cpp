// The prover: what a replay of a recording proves, in a process of its own
// under the server's limits, and the filter that keeps it from files and
// the network.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "game/flow.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "server/verifier/prover_pool.h"
#include "server/verifier/sandbox.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

verdict::Verdict prove(const std::string& text, prover::Limits limits = {}) {
  return prover::run_prover(test_support::prover_program(), text, false, limits);
}

int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The highest score the game showed while replaying, read from its state
// between frames: the best game's score, told another way.
std::int32_t highest_score_replayed(const std::string& text) {
  headless::reset();
  reset_state();
  std::int32_t highest = 0;
  headless::on_read_key([&] { highest = std::max(highest, score); });
  headless::play_to_the_end([&] {
    headless::replay(text);
    run_game();
  });
  headless::on_read_key(nullptr);
  return highest;
}

TEST(Prover, RanksTheBestOfSeveralFinishedGames) {
  int several = 0;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string text = recording_maker::play(seed, 90);
    if (text.empty()) continue;
    const verdict::Verdict verdict = prove(text);
    ASSERT_TRUE(verdict.proven) << seed << ": " << verdict.error;
    EXPECT_EQ(verdict.score, highest_score_replayed(text)) << "seed " << seed;
    EXPECT_GE(verdict.level, 1);
    EXPECT_GT(verdict.game_seconds, 0);
    several += verdict.games > 1;
  }
  EXPECT_GT(several, 0) << "some recordings hold more than one game";
}

TEST(Prover, RefusesWhatProvesNothingNamingTheLine) {
  const std::string whole = recording_maker::play(2, 30);
  std::string other_version = whole;
  other_version.replace(other_version.find("game 1.0.0"), 10, "game 9.9.9");
  const std::string cut_off = whole.substr(0, whole.rfind("end 0"));
  const struct {
    const char* what;
    std::string text;
    int line;  // 0: any line past the header
  } cases[] = {
      {"not a recording", "hello\n", 1},
      {"another version of the game", other_version, 2},
      {"cut off before its end", cut_off, count_lines(cut_off)},
      {"a line no front end writes", whole.substr(0, 60) + "\n?what\n", 0},
  };
  for (const auto& c : cases) {
    const verdict::Verdict verdict = prove(c.text);
    EXPECT_FALSE(verdict.proven) << c.what;
    EXPECT_FALSE(verdict.error.empty()) << c.what;
    if (c.line > 0) {
      EXPECT_EQ(verdict.line, c.line) << c.what << ": " << verdict.error;
    } else {
      EXPECT_GT(verdict.line, 4) << c.what << ": " << verdict.error;
    }
  }
}

// A prover that hangs, dies or talks nonsense costs the server no more
// than its wall time, and proves nothing.
TEST(Prover, OneThatMisbehavesIsEndedAndProvesNothing) {
  const struct {
    const char* what;
    const char* script;
  } provers[] = {
      {"hangs", "exec sleep 60"},
      {"dies", "kill -SEGV $$"},
      {"talks nonsense", "echo '{\"proven\": tru'"},
      {"says nothing", "exit 0"},
  };
  char folder[] = "/tmp/gq-prover.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const auto& prover : provers) {
    const std::string path = std::string(folder) + "/prover";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "#!/bin/sh\ncat >/dev/null\n%s\n", prover.script);
    std::fclose(file);
    chmod(path.c_str(), 0700);
    prover::Limits limits;
    limits.wall_seconds = 1;
    const verdict::Verdict verdict = prover::run_prover(path, "gulpquest recording 1\n", false, limits);
    EXPECT_FALSE(verdict.proven) << prover.what;
    EXPECT_FALSE(verdict.error.empty()) << prover.what;
    std::remove(path.c_str());
  }
  rmdir(folder);
}

TEST(Sandbox, AProverOpensNoFileAndNoSocket) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own reports need files and threads: their provers run without the filter";
#endif
  const pid_t child = fork();
  if (child == 0) {
    if (!sandbox::lock_down()) _exit(2);
    const bool no_file = open("/etc/hostname", O_RDONLY) < 0 && errno == EPERM;
    const bool no_socket = socket(AF_INET, SOCK_STREAM, 0) < 0 && errno == EPERM;
    const bool no_child = fork() < 0;
    _exit(no_file && no_socket && no_child ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
