// A PostgreSQL cluster of a test's own: made in a fresh temporary folder and
// reached through a socket there (tests/server/postgres.sh does the work),
// stopped and removed when the object ends, or when the test process dies.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

namespace test_support {

class PostgresCluster {
 public:
  // PostgreSQL's programs are not installed.
  struct Missing : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // Starts the cluster; throws Missing, or std::runtime_error with what
  // PostgreSQL said, when it cannot.
  PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;
  ~PostgresCluster();

  // The URL of the database "gulpquest", made with the cluster.
  const std::string& url() const { return url_; }
  // Stops the database at once, as a crash would, and starts it again.
  void pause();
  void resume();
  // Makes an empty database (name: lower-case letters, digits and _), its URL.
  std::string create_database(const std::string& name) const;

  // Whether a test must fail, rather than skip, without PostgreSQL: in CI.
  static bool required();

  // The program's one cluster, started by the first caller (throwing as
  // the constructor does) and stopped when the program ends.
  static PostgresCluster& shared();

 private:
  void stop();
  std::string dir_;
  pid_t guard_ = -1;
  int guard_pipe_ = -1;
  std::string url_;
};

}  // namespace test_support
