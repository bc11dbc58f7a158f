#include "tests/server/postgres_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace test_support {

namespace {

// Runs postgres.sh with its arguments; its standard output, and its status.
std::pair<std::string, int> run_script(const std::string& arguments) {
  std::string command = std::string("'") + GULPQUEST_POSTGRES_SH + "' " + arguments;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  int status = pclose(pipe.release());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return {out, code};
}

// A process that waits for this one to end, however it ends (a crash, a
// kill), and then stops the cluster: it reads a pipe whose only writer is
// this process, so the read returns when this process is gone.
pid_t start_guard(const std::string& dir, int& keep_open) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  // Made before fork: between fork and exec the child may only call what is safe there.
  std::string script = GULPQUEST_POSTGRES_SH;
  const char* argv[] = {"bash", script.c_str(), "stop", dir.c_str(), nullptr};
  pid_t guard = fork();
  if (guard < 0) throw std::runtime_error("cannot start the cluster's guard");
  if (guard == 0) {
    close(ends[1]);
    char byte;
    while (read(ends[0], &byte, 1) != 0) {
    }
    execvp("bash", const_cast<char* const*>(argv));
    _exit(127);
  }
  close(ends[0]);
  keep_open = ends[1];
  return guard;
}

}  // namespace

PostgresCluster::PostgresCluster() {
  // A name of its own in /tmp, which "postgres" can reach; the script makes it.
  char pattern[] = "/tmp/gq-pg.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder in /tmp");
  dir_ = pattern;
  guard_ = start_guard(dir_, guard_pipe_);
  auto [url, code] = run_script("start " + dir_);
  if (code != 0) {
    stop();
    if (code == 3) throw Missing("PostgreSQL's initdb and pg_ctl are not installed (Debian's postgresql)");
    throw std::runtime_error("cannot start PostgreSQL in " + dir_ + " (its messages are above)");
  }
  url_ = url;
}

PostgresCluster::~PostgresCluster() { stop(); }

void PostgresCluster::pause() {
  if (run_script("pause " + dir_).second != 0) throw std::runtime_error("cannot stop PostgreSQL in " + dir_);
}

void PostgresCluster::resume() {
  if (run_script("resume " + dir_).second != 0) throw std::runtime_error("cannot start PostgreSQL in " + dir_);
}

void PostgresCluster::stop() {
  close(guard_pipe_);  // the guard stops the cluster and removes its folder
  waitpid(guard_, nullptr, 0);
}

std::string PostgresCluster::create_database(const std::string& name) const {
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      throw std::invalid_argument("a database name of lower-case letters, digits and _: " + name);
    }
  }
  std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(url_.c_str()), PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("cannot reach the test cluster: ") + PQerrorMessage(connection.get()));
  }
  std::unique_ptr<PGresult, void (*)(PGresult*)> made(PQexec(connection.get(), ("CREATE DATABASE " + name).c_str()),
                                                      PQclear);
  if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
    throw std::runtime_error(std::string("cannot make database ") + name + ": " + PQerrorMessage(connection.get()));
  }
  std::string url = url_;
  url.replace(url.find("/gulpquest?"), 11, "/" + name + "?");
  return url;
}

bool PostgresCluster::required() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

PostgresCluster& PostgresCluster::shared() {
  static std::unique_ptr<PostgresCluster> started;
  if (!started) started = std::make_unique<PostgresCluster>();
  return *started;
}

}  // namespace test_support
