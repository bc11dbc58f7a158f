// The controller watcher wakes the window's event loop when a device comes
// or goes, when a watched controller's node has input or fails, and never
// while all is quiet. A temporary folder stands in for /dev/input and FIFOs
// for the controllers' device nodes; each case runs in a child process, as
// the watcher starts once a process.
#include "screen/window/sdl_pad_watch.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int as_expected = 42;

struct Folders {
  std::string root;   // holds the rest
  std::string input;  // stands in for /dev/input
  std::string node;   // a FIFO outside it, for a controller's node
};

Folders make_folders() {
  std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/pad_watch_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::_Exit(2);
  return Folders{pattern, pattern + "/input", pattern + "/node"};
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::_Exit(1);
}

// The watcher's next wake-up within the time, and what it brought.
bool woken(int ms, sdl_pad_watch::News& news) {
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
  SDL_Event event;
  for (Sint32 left = ms; left > 0; left = static_cast<Sint32>(end - SDL_GetTicks())) {
    if (SDL_WaitEventTimeout(&event, left) == 1 && sdl_pad_watch::is_wake(event)) {
      news = sdl_pad_watch::take_news();
      return true;
    }
  }
  return false;
}

void expect_devices_changed(const char* when) {
  sdl_pad_watch::News news;
  if (!woken(5000, news) || !news.devices_changed) fail(when);
}

void expect_quiet(const char* when) {
  sdl_pad_watch::News news;
  if (woken(300, news)) fail(when);
}

void start_watching(const std::string& input_folder) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) std::_Exit(2);
  if (!sdl_pad_watch::start(input_folder)) fail("the watcher did not start");
}

[[noreturn]] void devices_come_and_go() {
  const Folders folders = make_folders();
  start_watching(folders.input);  // not there yet, as on a machine that never had an input device
  expect_quiet("woken with nothing there");
  if (mkdir(folders.input.c_str(), 0700) != 0) std::_Exit(2);
  expect_devices_changed("the input folder came unnoticed");
  const std::string device = folders.input + "/event7";
  close(open(device.c_str(), O_CREAT | O_WRONLY, 0600));
  expect_devices_changed("a device came unnoticed");
  expect_quiet("woken again with nothing new");
  unlink(device.c_str());
  expect_devices_changed("a device went unnoticed");
  rmdir(folders.input.c_str());
  rmdir(folders.root.c_str());
  std::_Exit(as_expected);
}

[[noreturn]] void a_controller_speaks() {
  const Folders folders = make_folders();
  if (mkdir(folders.input.c_str(), 0700) != 0 || mkfifo(folders.node.c_str(), 0600) != 0) std::_Exit(2);
  const int writer = open(folders.node.c_str(), O_RDWR);  // keeps the FIFO open, quiet
  start_watching(folders.input);
  if (!sdl_pad_watch::watch({folders.node})) fail("the node was not watched");
  expect_quiet("woken by a quiet controller");
  if (write(writer, "report", 6) != 6) std::_Exit(2);
  sdl_pad_watch::News news;
  if (!woken(5000, news) || !news.pad_input) fail("the controller's input went unnoticed");
  expect_quiet("woken again with no new input");
  if (sdl_pad_watch::watch({folders.node, ""})) fail("a controller without a node counted as watched");
  close(writer);  // the node fails, as one whose device went does
  if (!woken(5000, news) || !news.node_lost) fail("a node that failed went unnoticed");
  unlink(folders.node.c_str());
  rmdir(folders.input.c_str());
  rmdir(folders.root.c_str());
  std::_Exit(as_expected);
}

TEST(PadWatch, WakesWhenDevicesComeAndGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(devices_come_and_go(), ::testing::ExitedWithCode(as_expected), "");
}

TEST(PadWatch, WakesOnAControllersInputAndNotWhileItIsQuiet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(a_controller_speaks(), ::testing::ExitedWithCode(as_expected), "");
}

}  // namespace
