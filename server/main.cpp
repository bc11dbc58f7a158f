// gulpquest-server: serves the page and a scoreboard that ranks only what
// a replay of each recording proves (docs/server-api.md).

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "screen/version.h"
#include "server/app.h"
#include "server/http/listener.h"
#include "server/log.h"
#include "server/options.h"
#include "server/provers/pool.h"
#include "server/serve.h"
#include "server/tokens.h"

namespace {

// The prover stands beside the server.
std::string prover_path() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "gulpquest-prover";
  return (std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path() / "gulpquest-prover")
      .string();
}

// The default SQLite file's folder is made when missing, as a first start
// needs; a file named on the command line must be in a folder that is
// there. "" when the store may be opened, else why not.
std::string folder_for(const server_options::Options& options) {
  if (options.db.rfind("sqlite:", 0) != 0) return "";
  const std::filesystem::path folder = std::filesystem::path(options.db.substr(7)).parent_path();
  if (folder.empty()) return "";
  std::error_code error;
  if (!options.db_given) std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) return "the folder " + folder.string() + " does not exist";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder.string() + " is not writable";
  return "";
}

// A page's folder named on the command line must be there; the built page
// may be missing, as in a build without it.
std::string page_folder(const server_options::Options& options) {
  std::error_code error;
  if (std::filesystem::is_directory(options.web, error)) return "";
  if (options.web_given) return "the page's folder " + options.web + " does not exist";
  server_log::note("the page's folder " + options.web + " is missing: / answers 404 until it is built");
  return "";
}

// Each witnessed game holds a socket for as long as it plays: the soft
// limit on open files (often 1024) is raised to the hard one. Clients may
// hold what is left once the store and the provers have theirs, so no
// client can take the descriptors the server needs.
int sockets_for_clients(int workers) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 900;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  const long total = limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<long>(limit.rlim_cur);
  const long kept = 64 + 8L * workers;  // the store's connections, the provers' pipes, the log
  return static_cast<int>(std::max(16L, total - kept));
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
  provers::Limits limits;
  if (options.prover_seconds > 0) limits.wall_seconds = options.prover_seconds;
  provers::Zygotes zygotes = provers::start_zygotes(prover, options.workers, limits);
  // A client that goes away mid-answer, or a prover that dies, is an error
  // to handle, not a signal that ends the server.
  signal(SIGPIPE, SIG_IGN);
  const int sockets = sockets_for_clients(options.workers);
  std::string why;
  if (!server_log::open_access_log(options.access_log, why)) {
    std::fprintf(stderr, "gulpquest-server: %s\n", why.c_str());
    return 1;
  }
  if (!tokens::start()) {
    std::fputs("gulpquest-server: libsodium could not start\n", stderr);
    return 1;
  }
  if (const std::string why = page_folder(options); !why.empty()) {
    std::fprintf(stderr, "gulpquest-server: %s\n", why.c_str());
    return 1;
  }
  try {
    // The address first: a server that cannot listen touches no store.
    boost::asio::io_context io{1};
    boost::asio::ip::tcp::acceptor acceptor(io);
    try {
      acceptor = http_server::bind_to(
          io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(options.host), options.port));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "gulpquest-server: cannot listen on %s:%u: %s\n", options.host.c_str(), options.port,
                   failure.what());
      return 1;
    }
    if (const std::string why = folder_for(options); !why.empty()) {
      std::fprintf(stderr, "gulpquest-server: %s\n", why.c_str());
      return 1;
    }
    App app(io, options, store::open(options.db), std::move(zygotes), sockets);
    return serve(app, std::move(acceptor));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gulpquest-server: %s\n", failure.what());
    return 1;
  }
}
