// The recording files on Windows: the same bytes as on Linux (binary mode,
// so a line ends in "\n" alone and a recording replays on either system).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/recording/files.h"

namespace recording_file {
namespace {

constexpr const char* exists = "the file exists already (--force writes over it)";

// Stays -1 until create() has a file that passed its checks; write() and sync() go by it to know
// whether there is one.
int written_file = -1;
// Kept apart from errno, which another library call may change before write_error() is asked.
int write_errno = 0;

std::string system_error() { return std::strerror(errno); }

// Asks about the open file, not its path, so the answer holds for the very file that is then read
// or written.
bool plain_file(int file) {
  struct _stat64 status {};
  return _fstat64(file, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

// The folder a new file would go in.
std::string folder_of(const std::string& path) {
  // The colon separates too, so "C:game.txt" gives "C:". The separator stays on, or "/game.txt"
  // would give an empty folder.
  const std::size_t slash = path.find_last_of("/\\:");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

}  // namespace

std::FILE* open_to_read(const std::string& path, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = system_error();
    return nullptr;
  }
  if (!plain_file(_fileno(file))) {
    std::fclose(file);
    why = "not a plain file";
    return nullptr;
  }
  return file;
}

std::string check(const std::string& path, bool replace) {
  struct _stat64 status {};
  if (_stat64(path.c_str(), &status) == 0) {
    if (!replace) return exists;
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return "not a plain file";
    return _access(path.c_str(), 2) == 0 ? "" : system_error();
  }
  if (errno != ENOENT) return system_error();
  return _access(folder_of(path).c_str(), 2) == 0 ? "" : system_error();
}

std::string create(const std::string& path, bool replace) {
  // _O_EXCL makes the open itself fail on an existing file, so one that appears after check() is
  // still left alone.
  const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (replace ? _O_TRUNC : _O_EXCL);
  const int file = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (file < 0) {
    if (errno == EEXIST) return exists;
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
  if (written_file < 0) {
    write_errno = EBADF;
    return false;
  }
  std::size_t done = 0;
  while (done < lines.size()) {
    // _write() takes an unsigned count and returns an int, so long texts go in pieces: 2.5 MB as
    // 1, 1 and 0.5.
    const std::size_t chunk = std::min<std::size_t>(lines.size() - done, 1 << 20);
    const int wrote = _write(written_file, lines.data() + done, static_cast<unsigned>(chunk));
    if (wrote <= 0) {
      // A count of 0 sets no errno, so a full disk is given as the reason; going on would loop
      // without progress.
      write_errno = wrote < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string write_error() { return std::strerror(write_errno); }

void sync() {
  if (written_file >= 0) _commit(written_file);
}

}  // namespace recording_file
