// What the server's processes cost, read from /proc: the server and the
// provers it runs (its children), their CPU time, their memory and how often
// their threads wake.
#pragma once

#include <sys/types.h>

#include <vector>

namespace server_watch {

// The server and every process below it.
std::vector<pid_t> family(pid_t root);
// Resident memory of one process, in KiB (0 once it has gone).
long rss_kib(pid_t pid);
long family_rss_kib(pid_t root);
// CPU seconds spent by the server and its children so far: its own time,
// its reaped children's, and the time of those still running.
double family_cpu_seconds(pid_t root);
// Voluntary and involuntary context switches of all the server's threads.
long context_switches(pid_t pid);

// Lets the tool hold as many sockets as the system allows it.
void raise_open_files();

}  // namespace server_watch
