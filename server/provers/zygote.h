// The server's end of one prover zygote (prover/zygote.h): starts it,
// hands it a job's two pipe ends, and hears which process proves it and
// how that process ended. One job at a time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>

#include "server/provers/limits.h"

namespace provers {

class Zygote {
 public:
  // Starts one; alive() says whether that worked.
  Zygote(std::string program, const Limits& limits);
  ~Zygote();
  Zygote(const Zygote&) = delete;
  Zygote& operator=(const Zygote&) = delete;

  bool alive() const { return socket_ >= 0; }
  // Ends this one, if it runs, and starts another.
  bool restart();
  pid_t pid() const { return pid_; }

  struct Begun {
    enum class How { started, not_forked, zygote_gone } how = How::zygote_gone;
    pid_t pid = -1;  // started: the prover's
  };
  // A prover forked on these two descriptors (the recording's read end,
  // the verdict's write end; the caller keeps and closes its own).
  Begun begin(int recording, int verdict, bool with_clock);
  // The wait status of the prover begun, or none where the zygote died
  // first (or said nothing within `seconds`).
  std::optional<int> finish(int seconds);

 private:
  void start();
  void stop();

  const std::string program_;
  const Limits limits_;
  int socket_ = -1;
  std::atomic<pid_t> pid_{-1};
};

}  // namespace provers
