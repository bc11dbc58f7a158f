#include "bench/server/server_watch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace server_watch {
namespace {

std::string proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

// The fields of /proc/PID/stat after the name, which may hold spaces:
// [0] is the state, field N of the manual is [N - 3].
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in(proc(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields;
  // The name may itself hold a closing parenthesis, so the last one is sought: "42 (a) b) S 1"
  // gives S as field 0.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

long status_number(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // The key must begin the line, which keeps voluntary_ctxt_switches from matching the
    // nonvoluntary line. stol skips the blanks before the number and stops at a unit such as kB.
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

void add_children(pid_t pid, std::vector<pid_t>& out) {
  std::error_code error;
  // The kernel lists a child under the thread that started it, so the tasks are all read, not just
  // the main one. The error code turns a vanished process into an empty loop.
  for (const auto& task : std::filesystem::directory_iterator(proc(pid) + "/task", error)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child; in >> child;) {
      out.push_back(child);
      add_children(child, out);
    }
  }
}

}  // namespace

std::vector<pid_t> family(pid_t root) {
  std::vector<pid_t> out{root};
  add_children(root, out);
  return out;
}

long rss_kib(pid_t pid) { return status_number(proc(pid) + "/status", "VmRSS:"); }

long family_rss_kib(pid_t root) {
  long total = 0;
  // Pages shared between processes count once in each, so the sum can exceed the memory really in
  // use.
  for (const pid_t pid : family(root)) total += rss_kib(pid);
  return total;
}

double family_cpu_seconds(pid_t root) {
  static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  const std::vector<pid_t> all = family(root);
  for (std::size_t at = 0; at < all.size(); ++at) {
    const std::vector<std::string> fields = stat_fields(all[at]);
    if (fields.size() < 15) continue;
    // utime and stime, and those of its reaped children: the server's
    // provers, or a zygote's.
    for (std::size_t field = 11; field <= 14; ++field) total += std::stod(fields[field]) / ticks;
  }
  return total;
}

double own_cpu_seconds(pid_t pid) {
  static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::vector<std::string> fields = stat_fields(pid);
  if (fields.size() < 13) return 0;
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

long peak_rss_kib(pid_t pid) { return status_number(proc(pid) + "/status", "VmHWM:"); }

long context_switches(pid_t pid) {
  long total = 0;
  std::error_code error;
  // Covers the threads alive now, and not those of child processes.
  for (const auto& task : std::filesystem::directory_iterator(proc(pid) + "/task", error)) {
    const std::string status = (task.path() / "status").string();
    total += status_number(status, "voluntary_ctxt_switches:") + status_number(status, "nonvoluntary_ctxt_switches:");
  }
  return total;
}

void raise_open_files(long at_least) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlimit wanted{static_cast<rlim_t>(at_least), static_cast<rlim_t>(at_least)};
  if (limit.rlim_max < wanted.rlim_max && setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace server_watch
