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
// CPU seconds of the server's own threads, none of its children's.
double own_cpu_seconds(pid_t pid);
// The most resident memory the process has held, in KiB.
long peak_rss_kib(pid_t pid);
// Voluntary and involuntary context switches of all the server's threads.
long context_switches(pid_t pid);

// Lets the tool hold as many sockets as the system allows it, and at least
// `at_least` where the tool may raise its hard limit (as root).
void raise_open_files(long at_least = 0);

}  // namespace server_watch
