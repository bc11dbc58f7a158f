// gulpquest-server: serves the page and a scoreboard that ranks only what
// a replay of each recording proves (docs/server-api.md).

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "screen/version.h"
#include "server/app.h"
#include "server/options.h"
#include "server/provers/pool.h"
#include "server/serve.h"
#include "server/tokens.h"

namespace {

// The prover stands beside the server.
std::string prover_path() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "gulpquest-verify";
  return (std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path() / "gulpquest-verify")
      .string();
}

// An SQLite file's folder is made when missing, as a first start needs.
void make_folder_for(const std::string& db) {
  if (db.rfind("sqlite:", 0) != 0) return;
  const std::filesystem::path folder = std::filesystem::path(db.substr(7)).parent_path();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
}

// Each witnessed game holds a socket for as long as it plays: the soft
// limit on open files (often 1024) is raised to the hard one.
void raise_open_files() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  const server_options::Options options = server_options::parse(argc, argv);
  if (options.help) {
    std::fputs(server_options::usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("gulpquest-server " GULPQUEST_VERSION);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "gulpquest-server: %s\n%s", options.error.c_str(), server_options::usage().c_str());
    return 2;
  }
  // The provers' zygotes first, before the server opens anything they
  // could inherit.
  const std::string prover = prover_path();
  if (access(prover.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "gulpquest-server: the prover %s is missing\n", prover.c_str());
    return 1;
  }
  provers::Zygotes zygotes = provers::start_zygotes(prover, options.workers);
  // A client that goes away mid-answer, or a prover that dies, is an error
  // to handle, not a signal that ends the server.
  signal(SIGPIPE, SIG_IGN);
  raise_open_files();
  if (!tokens::start()) {
    std::fputs("gulpquest-server: libsodium could not start\n", stderr);
    return 1;
  }
  make_folder_for(options.db);
  try {
    App app(options, store::open(options.db), std::move(zygotes));
    return serve(app);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gulpquest-server: %s\n", failure.what());
    return 1;
  }
}
