// The real gulpquest-server, started by a test on a free loopback port and
// ended by it: a clean stop (SIGTERM), or a kill -9 in the middle of work.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class ServerProcess {
 public:
  // Starts the server with `db` ("sqlite:PATH" or a PostgreSQL URL) and
  // further options, and waits until it listens.
  explicit ServerProcess(const std::string& db, std::vector<std::string> options = {});
  // The same, with what it writes on standard error in `log` (a file), and
  // at most `open_files` descriptors (0: as the test has).
  ServerProcess(const std::string& db, std::vector<std::string> options, const std::string& log, int open_files);
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  // SIGTERM, then the exit status once it has ended.
  int stop();
  void kill_now();  // SIGKILL, and reaped

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// The folder of the server's programs, and the built page.
std::string server_program();
std::string prover_program();

}  // namespace test_support
