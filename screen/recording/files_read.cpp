// Reading a recording whole, one way on every desktop system: in binary,
// so that a file made on one replays alike on the other.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "screen/recording/files.h"

namespace recording_file {

std::string read(const std::string& path, std::size_t limit, std::string& text) {
  // Asked before it is opened: opening a pipe or a device could wait for
  // ever. A path that cannot be asked about is left for the opening to name.
  std::error_code unknown;
  const std::filesystem::file_status status = std::filesystem::status(path, unknown);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "not a plain file";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  text.clear();
  std::string why;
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
