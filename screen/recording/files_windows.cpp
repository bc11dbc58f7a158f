// The recording files on Windows: the same bytes as on Linux (binary mode,
// so a line ends in "\n" alone and a recording replays on either system).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "screen/recording/files.h"

namespace recording_file {
namespace {

int written_file = -1;

std::string system_error() { return std::strerror(errno); }

bool plain_file(int file) {
  struct _stat64 status {};
  return _fstat64(file, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace

std::string create(const std::string& path, bool replace) {
  const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (replace ? _O_TRUNC : _O_EXCL);
  const int file = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (file < 0) {
    if (errno == EEXIST) return "the file exists already (--force writes over it)";
    return system_error();
  }
  if (!plain_file(file)) {
    _close(file);
    return "not a plain file";
  }
  written_file = file;
  return "";
}

bool write(const std::string& lines) {
  if (written_file < 0) return false;
  std::size_t done = 0;
  while (done < lines.size()) {
    const std::size_t chunk = std::min<std::size_t>(lines.size() - done, 1 << 20);
    const int wrote = _write(written_file, lines.data() + done, static_cast<unsigned>(chunk));
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

void sync() {
  if (written_file >= 0) _commit(written_file);
}

std::string read(const std::string& path, std::size_t limit, std::string& text) {
  const int file = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (file < 0) return system_error();
  if (!plain_file(file)) {
    _close(file);
    return "not a plain file";
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const int got = _read(file, buffer, sizeof buffer);
    if (got < 0) {
      const std::string why = system_error();
      _close(file);
      return why;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) {
      _close(file);
      return "larger than " + std::to_string(limit >> 20) + " MB, more than any recording";
    }
  }
  _close(file);
  return "";
}

}  // namespace recording_file
