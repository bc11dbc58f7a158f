/*
 * Tries GPU device nodes in turn, closing each at once, and stops at the first that opens for
 * reading and writing.
 */
#include "screen/window/sdl_gpu_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sdl_gpu_device {
namespace {

bool opens(const std::string& path) {
  const int device = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (device < 0) return false;
  close(device);
  return true;
}

}  // namespace

bool can_open() {
  std::error_code error;
  // Given `error`, a missing folder yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") && opens(entry.path())) return true;
  }
  return opens("/dev/nvidiactl");
}

}  // namespace sdl_gpu_device
