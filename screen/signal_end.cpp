#include "screen/signal_end.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

namespace signal_end {

void end_by(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose usual action is not to end
}

}  // namespace signal_end
