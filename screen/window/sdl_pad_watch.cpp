#include "screen/window/sdl_pad_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sdl_pad_watch {
namespace {

// A controller that streams its state (many send hundreds of reports a
// second whether or not anything moved) wakes the main thread at most this
// often: twice a frame of a 60 Hz display.
constexpr auto shortest_gap = std::chrono::milliseconds(8);
// Reads of one node at a time: the kernel keeps a few dozen reports.
constexpr int most_reads = 64;

std::string input_folder;
std::string device_folder;  // the input folder's parent
std::string input_name;     // the input folder's name there

Uint32 wake_event = static_cast<Uint32>(-1);
std::atomic<bool> wake_pending{false};
std::atomic<bool> devices_changed{false};
std::atomic<bool> pad_input{false};
std::atomic<bool> node_lost{false};

// The watcher thread's own; the main thread only hands over new pad nodes.
int folder_changes = -1;  // inotify
int input_watch = -1;
int device_watch = -1;  // only while there is no input folder yet

int handover = -1;  // eventfd: new pad nodes wait in `handed_over`
std::mutex handover_lock;
std::vector<int> handed_over;

void wake() {
  if (wake_pending.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event;
  if (SDL_PushEvent(&event) != 1) wake_pending.store(false);
}

// The input folder when there is one, else the device folder until it
// comes (a machine that has never had an input device has none).
void watch_folders() {
  if (input_watch < 0) {
    input_watch = inotify_add_watch(folder_changes, input_folder.c_str(),
                                    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR);
  }
  if (input_watch >= 0 && device_watch >= 0) {
    inotify_rm_watch(folder_changes, device_watch);
    device_watch = -1;
  } else if (input_watch < 0 && device_watch < 0) {
    device_watch = inotify_add_watch(folder_changes, device_folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
  }
}

// True when a change concerns input devices.
bool read_folder_changes() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (ssize_t size; (size = read(folder_changes, buffer, sizeof buffer)) > 0;) {
    for (const char* at = buffer; at < buffer + size;) {
      const auto* change = reinterpret_cast<const inotify_event*>(at);
      if (change->wd == input_watch) {
        changed = true;
        if ((change->mask & IN_IGNORED) != 0) input_watch = -1;  // the folder went
      } else if (change->wd == device_watch && change->len > 0 && change->name == input_name) {
        changed = true;
      }
      at += sizeof(inotify_event) + change->len;
    }
  }
  if (changed) watch_folders();
  return changed;
}

// Reads and drops what a node has: SDL reads the same input through its own
// handle. False when the node is gone.
bool drain(int node, short revents) {
  if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  char buffer[1024];
  for (int reads = 0; reads < most_reads; ++reads) {
    const ssize_t size = read(node, buffer, sizeof buffer);
    if (size <= 0) return size < 0 && (errno == EAGAIN || errno == EINTR);
  }
  return true;
}

void take_handover(std::vector<int>& pads) {
  std::uint64_t count = 0;
  if (read(handover, &count, sizeof count) < 0) return;
  std::lock_guard guard(handover_lock);
  for (int node : pads) close(node);
  pads = std::move(handed_over);
  handed_over.clear();
}

void run() {
  std::vector<int> pads;
  std::vector<pollfd> waits;
  for (;;) {
    waits.assign({{folder_changes, POLLIN, 0}, {handover, POLLIN, 0}});
    for (int node : pads) waits.push_back({node, POLLIN, 0});
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const bool changed = waits[0].revents != 0 && read_folder_changes();
    bool input = false;
    for (std::size_t i = 2; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      input = true;
      if (!drain(waits[i].fd, waits[i].revents)) {
        close(waits[i].fd);
        std::erase(pads, waits[i].fd);
        node_lost.store(true);
      }
    }
    if (waits[1].revents != 0) take_handover(pads);
    if (changed) devices_changed.store(true);
    if (input) pad_input.store(true);
    if (changed || input) wake();
    // A press goes at once; what follows waits out the gap, so that a
    // stream of reports is read without waking on each.
    if (input) std::this_thread::sleep_for(shortest_gap);
  }
}

}  // namespace

bool start(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == folder.size()) return false;
  input_folder = folder;
  device_folder = slash == 0 ? "/" : folder.substr(0, slash);
  input_name = folder.substr(slash + 1);
  wake_event = SDL_RegisterEvents(1);
  folder_changes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  handover = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_event == static_cast<Uint32>(-1) || folder_changes < 0 || handover < 0) return false;
  watch_folders();
  std::thread(run).detach();
  return true;
}

bool watch(const std::vector<std::string>& paths) {
  if (handover < 0) return paths.empty();
  std::vector<int> nodes;
  for (const std::string& path : paths) {
    const int node = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (node >= 0) nodes.push_back(node);
  }
  const bool all = nodes.size() == paths.size();
  {
    std::lock_guard guard(handover_lock);
    for (int node : handed_over) close(node);  // never taken: these are newer
    handed_over = std::move(nodes);
  }
  const std::uint64_t one = 1;
  if (write(handover, &one, sizeof one) < 0) return false;
  return all;
}

bool is_wake(const SDL_Event& event) { return event.type == wake_event; }

News take_news() {
  wake_pending.store(false);
  return News{devices_changed.exchange(false), pad_input.exchange(false), node_lost.exchange(false)};
}

}  // namespace sdl_pad_watch
