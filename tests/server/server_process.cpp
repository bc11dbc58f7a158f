#include "tests/server/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace test_support {

std::string server_program() { return GULPQUEST_SERVER; }
std::string prover_program() { return GULPQUEST_PROVER; }

ServerProcess::ServerProcess(const std::string& db, std::vector<std::string> options)
    : ServerProcess(db, std::move(options), "", 0) {}

ServerProcess::ServerProcess(const std::string& db, std::vector<std::string> options, const std::string& log,
                             int open_files) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> words{server_program(), "--listen", "127.0.0.1:0", "--db", db};
  // The page, once it is built: the server refuses a folder that is not there.
  if (std::filesystem::is_directory(GULPQUEST_WEB)) {
    words.push_back("--web");
    words.push_back(GULPQUEST_WEB);
  }
  words.insert(words.end(), options.begin(), options.end());
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies takes its server along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], STDOUT_FILENO);
    if (!log.empty()) {
      const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (file >= 0) dup2(file, STDERR_FILENO);
    }
    if (open_files > 0) {
      const rlimit files{static_cast<rlim_t>(open_files), static_cast<rlim_t>(open_files)};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  // "gulpquest-server: listening on http://127.0.0.1:PORT/ ..."
  FILE* said = fdopen(out[0], "r");
  char line[512];
  if (said == nullptr || std::fgets(line, sizeof line, said) == nullptr) {
    if (said) std::fclose(said);
    throw std::runtime_error("the server did not start");
  }
  unsigned port = 0;
  const char* at = std::strstr(line, "127.0.0.1:");
  if (at == nullptr || std::sscanf(at, "127.0.0.1:%u", &port) != 1) throw std::runtime_error(line);
  port_ = static_cast<unsigned short>(port);
  // The rest of what it says is not needed: let it go to a reader that
  // never blocks it.
  std::fclose(said);
}

ServerProcess::~ServerProcess() {
  // The pid is -1 once the child has been reaped, and kill with -1 would signal every process the
  // user may signal.
  if (pid_ > 0) kill_now();
}

int ServerProcess::stop() {
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A death by signal is told as a shell does: SIGKILL gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::kill_now() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace test_support
