// Reading a recording whole, one way on every desktop system: in binary,
// so that a file made on one replays alike on the other.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/recording/files.h"

namespace recording_file {

std::string read(const std::string& path, std::size_t limit, std::string& text) {
  std::string why;
  std::FILE* file = open_to_read(path, why);
  if (file == nullptr) return why;
  text.clear();
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    if (text.size() > limit) {
      why = "larger than " + std::to_string(limit >> 20) + " MB, more than any recording";
      break;
    }
    if (got < sizeof buffer) {
      if (std::ferror(file)) why = std::strerror(errno);
      break;
    }
  }
  std::fclose(file);
  return why;
}

}  // namespace recording_file
