/*
 * Builds each log line whole, then writes it under one mutex, so that lines from several threads
 * do not mix. failure and note write to standard error; access writes to the stream that
 * open_access_log chose, and does nothing while there is none. That stream is set without the
 * mutex, so open_access_log belongs before any thread that logs requests.
 */
#include "server/log.h"

#include <ctime>
#include <mutex>

#include "server/clock.h"

namespace server_log {
namespace {

std::mutex lock;
std::FILE* access_file = nullptr;

std::string stamp() {
  const std::int64_t ms = server_clock::now_ms();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // tm counts years from 1900 and months from 0: 1500 ms gives 1970-01-01T00:00:01.500Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

std::string printable(std::string_view text, std::size_t most) {
  std::string out;
  for (const char c : text.substr(0, most)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

}  // namespace

bool open_access_log(const std::string& where, std::string& why) {
  if (where.empty()) return true;
  if (where == "-") {
    access_file = stdout;
    return true;
  }
  access_file = std::fopen(where.c_str(), "a");
  if (!access_file) why = "the access log " + where + " cannot be opened";
  return access_file != nullptr;
}

// Without a "?" find gives npos, and substr then keeps the whole path.
std::string loggable(std::string_view path) { return printable(path.substr(0, path.find('?')), 200); }

void failure(std::string_view route, std::string_view reason) {
  const std::string line = stamp() + " " + std::string(route) + ": " + printable(reason, 400) + "\n";
  std::lock_guard guard(lock);
  std::fputs(line.c_str(), stderr);
}

void note(std::string_view what) {
  const std::string line = stamp() + " " + std::string(what) + "\n";
  std::lock_guard guard(lock);
  std::fputs(line.c_str(), stderr);
}

void access(std::string_view address, std::string_view method, std::string_view path, unsigned status,
            std::size_t bytes, long long micros) {
  if (!access_file) return;
  char tail[96];
  // The remainder is padded to three digits: 12045 microseconds print as 12.045ms.
  std::snprintf(tail, sizeof tail, " %u %zu %lld.%03lldms\n", status, bytes, micros / 1000, micros % 1000);
  const std::string line =
      stamp() + " " + printable(address, 64) + " " + printable(method, 16) + " " + loggable(path) + tail;
  std::lock_guard guard(lock);
  std::fputs(line.c_str(), access_file);
  std::fflush(access_file);
}

}  // namespace server_log
