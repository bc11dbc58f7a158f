// At rest: the server, just started, left alone for a while; what its
// processes hold, and how often its threads woke.
#include <cstdio>
#include <thread>

#include "bench/server/load_modes.h"
#include "bench/server/server_watch.h"

namespace load_modes {

int at_rest(const Settings& settings) {
  auto server = start_server(settings, settings.concurrency);
  const pid_t pid = server->pid();
  const long switches_before = server_watch::context_switches(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(settings.seconds));
  const long switches = server_watch::context_switches(pid) - switches_before;
  const long rss = server_watch::family_rss_kib(pid);
  const std::size_t processes = server_watch::family(pid).size();
  server->stop();
  std::printf("at rest (%s): %.0f s after start\n", engine(settings.db), settings.seconds);
  std::printf("  memory: %.1f MB in %zu process(es) (aim at most 40 MB)\n", rss / 1024.0, processes);
  std::printf("  wake-ups: %ld in %.0f s, %.1f a second (aim 0)\n", switches, settings.seconds,
              switches / settings.seconds);
  return 0;
}

}  // namespace load_modes
