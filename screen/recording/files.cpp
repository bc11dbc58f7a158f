/*
 * Opens, writes and syncs recording files through POSIX descriptors, reporting failures as words.
 * create() keeps its descriptor in written_file, which write() and sync() use, so it has to come
 * first; until then write() fails with EBADF. After a false from write(), write_error() gives the
 * reason.
 */
#include "screen/recording/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace recording_file {
namespace {

constexpr const char* exists = "the file exists already (--force writes over it)";
constexpr const char* not_plain = "not a plain file";

int written_file = -1;
int write_errno = 0;

std::string system_error() { return std::strerror(errno); }

// Opened without blocking (a FIFO would wait for its other end), then
// checked, then blocking again for the reads and writes. -1 with `why`.
int open_plain(const std::string& path, int flags, std::string& why) {
  const int file = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (file < 0) {
    // ENXIO is what a FIFO with no reader gives when opened for writing without blocking.
    why = errno == EEXIST ? exists : errno == ENXIO ? not_plain : system_error();
    return -1;
  }
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(file, F_SETFL, 0) != 0) {
    close(file);
    why = not_plain;
    return -1;
  }
  return file;
}

// The folder a new file would go in.
std::string folder_of(const std::string& path) {
  // "runs/a" gives "runs", "/a" gives "/", and a bare "a" the current folder.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string check(const std::string& path, bool replace) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (!replace) return exists;
    if (!S_ISREG(status.st_mode)) return not_plain;
    return access(path.c_str(), W_OK) == 0 ? "" : system_error();
  }
  // Only a missing file goes on to the folder, which must allow both writing and searching for a
  // file to be created in it.
  if (errno != ENOENT) return system_error();
  return access(folder_of(path).c_str(), W_OK | X_OK) == 0 ? "" : system_error();
}

std::FILE* open_to_read(const std::string& path, std::string& why) {
  const int file = open_plain(path, O_RDONLY, why);
  if (file < 0) return nullptr;
  std::FILE* stream = fdopen(file, "rb");
  if (stream == nullptr) {
    // Read before close(), which may change errno. On success the stream owns the descriptor, and
    // closing the stream closes both.
    why = system_error();
    close(file);
  }
  return stream;
}

std::string create(const std::string& path, bool replace) {
  std::string why;
  // O_EXCL makes the open itself refuse an existing file, even one that appeared after check().
  const int file = open_plain(path, O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL), why);
  if (file < 0) return why;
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
    // One call may take only part of the text, so the loop goes on from what was written.
    const ssize_t wrote = ::write(written_file, lines.data() + done, lines.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of nothing sets no errno, so it is reported as a full disk.
      write_errno = wrote < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string write_error() { return std::strerror(write_errno); }

void sync() {
  if (written_file >= 0) fdatasync(written_file);
}

}  // namespace recording_file
