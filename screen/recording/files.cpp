#include "screen/recording/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace recording_file {
namespace {

int written_file = -1;

std::string system_error() { return std::strerror(errno); }

}  // namespace

std::string create(const std::string& path, bool replace) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int file = open(path.c_str(), flags, 0644);
  if (file < 0) {
    if (errno == EEXIST) return "the file exists already (--force writes over it)";
    return system_error();
  }
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return "not a plain file";
  }
  written_file = file;
  return "";
}

bool write(const std::string& lines) {
  if (written_file < 0) return false;
  std::size_t done = 0;
  while (done < lines.size()) {
    const ssize_t wrote = ::write(written_file, lines.data() + done, lines.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

void sync() {
  if (written_file >= 0) fdatasync(written_file);
}

std::string read(const std::string& path, std::size_t limit, std::string& text) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return system_error();
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return "not a plain file";
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string why = system_error();
      close(file);
      return why;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) {
      close(file);
      return "larger than " + std::to_string(limit >> 20) + " MB, more than any recording";
    }
  }
  close(file);
  return "";
}

}  // namespace recording_file
