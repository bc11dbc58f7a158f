// A redis-server of a test's own on a free loopback port, keeping nothing on
// disk (--save ""), killed when the object ends; killed and started again on
// the same port in the middle of a test (from any thread: no parent-death
// signal, which would follow the thread that started it).
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

class RedisProcess {
 public:
  static bool installed();
  RedisProcess();  // started, and answering
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;
  ~RedisProcess();

  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void kill_now();     // SIGKILL, and reaped
  void start_again();  // on the same port, empty

 private:
  void start();
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

}  // namespace test_support
