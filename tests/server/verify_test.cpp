// The prover: what a replay of a recording proves, in a process of its own
// under the server's limits, forked by a zygote, and the filter that keeps
// it from files and the network.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "game/flow.h"
#include "game/state.h"
#include "prover/sandbox.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "server/provers/pool.h"
#include "tests/server/recording_maker.h"
#include "tests/server/server_process.h"

namespace {

using verdict::Outcome;

// Proven as the server proves: by a prover a zygote forks.
verdict::Verdict prove(const std::string& text, bool with_clock = false) {
  static provers::Pool pool(test_support::prover_program(), 2, 64, provers::Limits{});
  std::promise<verdict::Verdict> told;
  provers::Job job;
  job.recording = text;
  job.with_clock = with_clock;
  job.done = [&told](verdict::Verdict verdict) { told.set_value(std::move(verdict)); };
  if (!pool.submit(std::move(job))) return verdict::server_failed("the pool took no job");
  return told.get_future().get();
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
    const verdict::Verdict verdict = prove(text, true);
    ASSERT_EQ(verdict.outcome, Outcome::proven) << seed << ": " << verdict.error;
    ASSERT_FALSE(verdict.clock.empty());
    EXPECT_TRUE(verdict.proven);
    EXPECT_EQ(verdict.score, highest_score_replayed(text)) << "seed " << seed;
    EXPECT_GE(verdict.level, 1);
    EXPECT_GT(verdict.game_seconds, 0);
    // No game outlasts the recording's clock, title and last screen left out.
    EXPECT_LT(verdict.game_seconds, (verdict.clock.back().second - verdict.clock.front().second) / 1000.0);
    EXPECT_EQ(verdict.identity.size(), 64u);
    several += verdict.games > 1;
  }
  EXPECT_GT(several, 0) << "some recordings hold more than one game";
}

// The marks follow the best game level by level: each go starts where the
// last ended, in time, score and lives, and the last ends as the game did.
TEST(Prover, MarksEveryLevelOfTheBestGame) {
  int levels_cleared = 0;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const std::string text = recording_maker::play(seed, 120);
    if (text.empty()) continue;
    const verdict::Verdict verdict = prove(text);
    ASSERT_EQ(verdict.outcome, Outcome::proven) << verdict.error;
    ASSERT_FALSE(verdict.marks.empty());
    const verdict::Mark& first = verdict.marks.front();
    EXPECT_EQ(first.level, 1);
    EXPECT_EQ(first.start.score, 0);
    EXPECT_EQ(first.start.lives, 3);
    EXPECT_EQ(first.start.seconds, 0);
    for (std::size_t i = 1; i < verdict.marks.size(); ++i) {
      const verdict::Mark& before = verdict.marks[i - 1];
      const verdict::Mark& mark = verdict.marks[i];
      EXPECT_EQ(mark.level, before.level + (before.ended == "cleared" ? 1 : 0)) << "seed " << seed;
      EXPECT_LE(before.end.seconds, mark.start.seconds);
      EXPECT_LE(before.end.score, mark.start.score);
      EXPECT_TRUE(before.ended == "cleared" || before.ended == "caught") << before.ended;
      levels_cleared += before.ended == "cleared";
    }
    const verdict::Mark& last = verdict.marks.back();
    EXPECT_EQ(last.ended, verdict.ended == "quit" ? "quit" : "game over") << "seed " << seed;
    EXPECT_EQ(last.end.score, verdict.score);
    EXPECT_EQ(last.end.seconds, verdict.game_seconds);
    EXPECT_EQ(last.level, verdict.level);
  }
  EXPECT_GT(levels_cleared, 0) << "some games clear a level";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The ending's reading: the clock step just before the last check line.
std::string with_ending_reading(std::string text, const std::string& reading) {
  const std::size_t check = text.rfind("\ncheck ");
  const std::size_t step = text.rfind('\n', check - 1);
  EXPECT_TRUE(text[step + 1] == '+' || text[step + 1] == '-');
  return text.replace(step + 1, check - step - 1, reading);
}

// The last answer to a yes-or-no question (`'y`, `'Y`, `'n` or `'N`) in
// the other case: the game reads both alike, but the key is another.
std::string with_last_answer_in_other_case(std::string text) {
  std::size_t at = std::string::npos;
  for (const char* answer : {"\n'y\n", "\n'n\n", "\n'Y\n", "\n'N\n"}) {
    const std::size_t found = text.rfind(answer);
    if (found != std::string::npos && (at == std::string::npos || found > at)) at = found;
  }
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return text;
  const unsigned char letter = static_cast<unsigned char>(text[at + 2]);
  text[at + 2] = static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter));
  return text;
}

// What the replay is, not how the file spells it: one identity for every
// way of writing the same answers, another for other answers.
TEST(Prover, IdentityIsTheGameNotTheBytes) {
  const std::string original = recording_maker::play(3, 60);
  ASSERT_FALSE(original.empty());
  const verdict::Verdict proven = prove(original);
  ASSERT_EQ(proven.outcome, Outcome::proven) << proven.error;
  const std::size_t first_key = original.find("\nU\n", original.find("\ncheck "));
  ASSERT_NE(first_key, std::string::npos);
  const struct {
    const char* what;
    std::string text;
    bool same;
  } variants[] = {
      {"CR LF line ends", with_crlf(original), true},
      {"blank lines", replaced(replaced(original, "\ncheck ", "\n\n\ncheck "), "\nU\n", "\n\nU\n\n"), true},
      {"a count split in two", replaced(original, "\n2\n", "\n1\n1\n"), true},
      {"another front", replaced(original, "front headless", "front web"), true},
      {"the ending's reading edited", with_ending_reading(original, "+300000000"), true},
      {"the ending's reading edited back", with_ending_reading(original, "-9938000"), true},
      {"another key read alike", with_last_answer_in_other_case(original), false},
      {"another command", replaced(original, "command \n", "command -W\n"), false},
  };
  for (const auto& variant : variants) {
    const verdict::Verdict verdict = prove(variant.text);
    ASSERT_EQ(verdict.outcome, Outcome::proven) << variant.what << ": " << verdict.error;
    EXPECT_EQ(verdict.identity == proven.identity, variant.same) << variant.what;
    EXPECT_EQ(verdict.game_seconds, proven.game_seconds) << variant.what;
    EXPECT_EQ(verdict.score, proven.score) << variant.what;
  }
}

TEST(Prover, TellsTheCommandAsRecorded) {
  const std::string original = recording_maker::play(4, 30, "--seed=4294967296");
  ASSERT_FALSE(original.empty());
  const verdict::Verdict verdict = prove(original);
  ASSERT_EQ(verdict.outcome, Outcome::proven) << verdict.error;
  EXPECT_EQ(verdict.command, "--seed=4294967296");
  EXPECT_FALSE(verdict.daily.has_value());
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
    EXPECT_EQ(verdict.outcome, Outcome::refused) << c.what;
    EXPECT_FALSE(verdict.proven) << c.what;
    EXPECT_FALSE(verdict.error.empty()) << c.what;
    if (c.line > 0) {
      EXPECT_EQ(verdict.line, c.line) << c.what << ": " << verdict.error;
    } else {
      EXPECT_GT(verdict.line, 4) << c.what << ": " << verdict.error;
    }
  }
}

// A prover that hangs or talks nonsense is the server's failure, not the
// player's; one that crashes on a recording would crash again.
TEST(Prover, OneThatMisbehavesIsEndedAndProvesNothing) {
  const struct {
    const char* what;
    const char* script;
    Outcome outcome;
  } provers[] = {
      {"hangs", "exec sleep 60", Outcome::server_failed},
      {"is killed", "kill -KILL $$", Outcome::server_failed},
      {"crashes", "kill -SEGV $$", Outcome::refused},
      {"runs out of CPU", "kill -XCPU $$", Outcome::refused},
      {"talks nonsense", "echo '{\"outcome\": \"prov'", Outcome::server_failed},
      {"says nothing", "exit 0", Outcome::server_failed},
  };
  char folder[] = "/tmp/gq-prover.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const auto& prover : provers) {
    const std::string path = std::string(folder) + "/prover";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "#!/bin/sh\ncat >/dev/null\n%s\n", prover.script);
    std::fclose(file);
    chmod(path.c_str(), 0700);
    provers::Limits limits;
    limits.wall_seconds = 1;
    const verdict::Verdict verdict = provers::run_prover(path, "gulpquest recording 1\n", false, limits);
    EXPECT_EQ(verdict.outcome, prover.outcome) << prover.what << ": " << verdict.error;
    EXPECT_FALSE(verdict.error.empty()) << prover.what;
    std::remove(path.c_str());
  }
  rmdir(folder);
}

TEST(Verdict, ReadsBackWhatItWrote) {
  const verdict::Verdict proven = prove(recording_maker::play(5, 40));
  ASSERT_EQ(proven.outcome, Outcome::proven);
  const verdict::Verdict read = verdict::from_json(verdict::to_json(proven));
  EXPECT_EQ(verdict::to_json(read), verdict::to_json(proven));
  for (const verdict::Verdict& other : {verdict::refused("no", 7), verdict::server_failed("down")}) {
    const verdict::Verdict back = verdict::from_json(verdict::to_json(other));
    EXPECT_EQ(back.outcome, other.outcome);
    EXPECT_EQ(back.error, other.error);
    EXPECT_EQ(back.line, other.line);
  }
  EXPECT_EQ(verdict::from_json(R"({"outcome":"proven","score":5})").outcome, Outcome::server_failed);
  EXPECT_EQ(verdict::from_json("proven").outcome, Outcome::server_failed);
}

// A prover held in its read of a recording that never ends: the pipes the
// test keeps, and the process the zygote forked on them.
struct HeldProver {
  int recording[2] = {-1, -1};
  int verdict[2] = {-1, -1};
  pid_t pid = -1;

  explicit HeldProver(provers::Zygote& zygote) {
    EXPECT_EQ(pipe2(recording, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(verdict, O_CLOEXEC), 0);
    const provers::Zygote::Begun begun = zygote.begin(recording[0], verdict[1], false);
    EXPECT_EQ(begun.how, provers::Zygote::Begun::How::started);
    pid = begun.pid;
    close(recording[0]);
    close(verdict[1]);
  }
  ~HeldProver() {
    close(recording[1]);
    close(verdict[0]);
  }
  // Once it waits in its read of the recording (system call 0 on fd 0),
  // past everything it does before.
  bool reading() const {
    for (int tries = 0; tries < 500; ++tries) {
      std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
      std::string number;
      std::string fd;
      if (call >> number >> fd && number == "0" && fd == "0x0") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST(Sandbox, AProverHoldsNothingButItsPipes) {
  provers::Zygote zygote(test_support::prover_program(), provers::Limits{});
  ASSERT_TRUE(zygote.alive());
  HeldProver held(zygote);
  ASSERT_TRUE(held.reading());
  std::set<std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(held.pid) + "/fd")) {
    fds.insert(entry.path().filename().string());
  }
  EXPECT_EQ(fds, (std::set<std::string>{"0", "1"}));
  close(held.recording[1]);
  held.recording[1] = -1;
  const std::optional<int> status = zygote.finish(10);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
}

TEST(Sandbox, AProverOpensNoFileAndNoSocket) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own reports need files and threads: their provers run without the filter";
#endif
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    if (!sandbox::lock_down()) _exit(2);
    const bool no_file = open("/etc/hostname", O_RDONLY) < 0 && errno == EPERM;
    const bool no_socket = socket(AF_INET, SOCK_STREAM, 0) < 0 && errno == EPERM;
    const bool no_child = fork() < 0;
    const bool no_signal = kill(parent, SIGTERM) < 0 && syscall(SYS_tgkill, parent, parent, SIGTERM) < 0;
    const bool no_other_write = write(STDERR_FILENO, "x", 1) < 0 && errno == EPERM;
    const bool no_other_read = read(STDERR_FILENO, nullptr, 0) < 0 && errno == EPERM;
    _exit(no_file && no_socket && no_child && no_signal && no_other_write && no_other_read ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The zygote's filter: it forks, but opens nothing, runs no program and
// starts no thread; the provers it forks inherit it beneath their own.
TEST(Sandbox, AZygoteForksButOpensAndRunsNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' zygotes run without the filter";
#endif
  const pid_t child = fork();
  if (child == 0) {
    if (!sandbox::lock_down_zygote()) _exit(2);
    const bool no_file = open("/etc/hostname", O_RDONLY) < 0 && errno == EPERM;
    const bool no_socket = socket(AF_UNIX, SOCK_STREAM, 0) < 0 && errno == EPERM;
    char* no_arguments[] = {nullptr};
    const bool no_program = execve("/bin/true", no_arguments, no_arguments) < 0 && errno == EPERM;
    pthread_t thread;
    const bool no_thread = pthread_create(
                               &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0;
    const pid_t forked = fork();
    if (forked == 0) _exit(0);
    int status = 1;
    const bool forks = forked > 0 && waitpid(forked, &status, 0) == forked && status == 0;
    _exit(no_file && no_socket && no_program && no_thread && forks ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Where the kernel refuses the filter (here, one already in place that
// forbids installing another), the prover refuses to replay.
TEST(Sandbox, AProverWithoutItsFilterRefusesToRun) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' provers run without the filter";
#endif
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    sock_filter no_prctl[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(no_prctl)), no_prctl};
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
    const std::string path = test_support::prover_program();
    execl(path.c_str(), path.c_str(), nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(in[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const verdict::Verdict verdict = verdict::from_json(said.substr(0, said.find('\n')));
  EXPECT_EQ(verdict.outcome, Outcome::server_failed) << said;
  EXPECT_NE(verdict.error.find("filter"), std::string::npos) << said;
}

// A zygote that dies holding a job cannot say how its prover ended (the
// pool then fails the job as the server's); started again, it proves the
// next one.
TEST(Zygote, OneKilledMidJobFailsTheJobAndIsStartedAgain) {
  provers::Zygote zygote(test_support::prover_program(), provers::Limits{});
  ASSERT_TRUE(zygote.alive());
  const pid_t first = zygote.pid();
  {
    HeldProver held(zygote);
    ASSERT_TRUE(held.reading());
    kill(first, SIGKILL);
    EXPECT_FALSE(zygote.finish(10).has_value());
    kill(held.pid, SIGKILL);
  }
  const verdict::Verdict next = provers::prove_on(zygote, recording_maker::play(6, 30), false, provers::Limits{});
  EXPECT_EQ(next.outcome, Outcome::proven) << next.error;
  EXPECT_NE(zygote.pid(), first);
}

// The first child of `pid` listed, if any.
pid_t child_of(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  return children >> child ? child : 0;
}

// Whether the process stopped (T) rather than ended first (Z, or gone).
bool held_stopped(pid_t pid) {
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const char state = line[line.rfind(')') + 2];
    if (state == 'T' || state == 't') return true;
    if (state == 'Z' || state == 'X') return false;
  }
}

// Through the pool: the zygote is killed while its prover runs (the prover
// is caught and held first, so the zygote surely dies mid-job). The job is
// the server's failure, and the next is proven by a zygote started again.
TEST(Zygote, ThePoolFailsTheJobOfOneKilledMidJob) {
  provers::Pool pool(test_support::prover_program(), 1, 4, provers::Limits{});
  const std::string text = recording_maker::play(8, 60);
  bool caught = false;
  for (int attempt = 0; attempt < 50 && !caught; ++attempt) {
    const pid_t zygote = pool.zygote_pids().front();
    std::promise<verdict::Verdict> told;
    provers::Job job;
    job.recording = text;
    job.done = [&told](verdict::Verdict verdict) { told.set_value(std::move(verdict)); };
    std::future<verdict::Verdict> verdict = told.get_future();
    ASSERT_TRUE(pool.submit(std::move(job)));
    while (verdict.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      const pid_t prover = child_of(zygote);
      if (prover == 0 || kill(prover, SIGSTOP) != 0 || !held_stopped(prover)) continue;
      caught = true;
      kill(zygote, SIGKILL);
      kill(prover, SIGKILL);
      break;
    }
    const verdict::Verdict got = verdict.get();
    if (caught) {
      EXPECT_EQ(got.outcome, Outcome::server_failed) << got.error;
    }
  }
  ASSERT_TRUE(caught) << "no prover was caught running";
  std::promise<verdict::Verdict> told;
  provers::Job job;
  job.recording = text;
  job.done = [&told](verdict::Verdict verdict) { told.set_value(std::move(verdict)); };
  ASSERT_TRUE(pool.submit(std::move(job)));
  const verdict::Verdict next = told.get_future().get();
  EXPECT_EQ(next.outcome, Outcome::proven) << next.error;
}

// One found dead between jobs costs no job: the pool starts it again first.
TEST(Zygote, ThePoolStartsADeadOneAgain) {
  provers::Pool pool(test_support::prover_program(), 1, 4, provers::Limits{});
  const pid_t first = pool.zygote_pids().front();
  kill(first, SIGKILL);
  std::promise<verdict::Verdict> told;
  provers::Job job;
  job.recording = recording_maker::play(7, 30);
  job.done = [&told](verdict::Verdict verdict) { told.set_value(std::move(verdict)); };
  ASSERT_TRUE(pool.submit(std::move(job)));
  const verdict::Verdict verdict = told.get_future().get();
  EXPECT_EQ(verdict.outcome, Outcome::proven) << verdict.error;
  EXPECT_NE(pool.zygote_pids().front(), first);
}

}  // namespace
