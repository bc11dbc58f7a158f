// Wakes the main thread when game controllers may need its attention, so
// that it can sleep in SDL's wait instead of polling them: SDL reads a
// controller only when asked, and its own wait would ask a thousand times a
// second while one is open. A thread of its own sleeps on the system's
// input devices and on the open controllers' device nodes, and pushes one
// wake-up event when a device comes or goes or a controller has news.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace sdl_pad_watch {

struct News {
  bool devices_changed = false;  // a device node came, went or changed
  bool pad_input = false;        // a watched controller sent something
  bool node_lost = false;        // a watched node failed: its controller needs polling
};

// Main thread, once SDL's events are up: starts watching the folder of
// input devices (and its parent, until it exists). False when the system
// offers no way to watch (then the caller polls).
bool start(const std::string& input_folder = "/dev/input");

// Main thread: the device nodes of the open controllers, to wake on their
// input; these replace the ones before. False when some of them cannot be
// watched (a controller without a node of its own, a node that does not
// open), which the caller then polls.
bool watch(const std::vector<std::string>& paths);

// Main thread: whether the event is the watcher's wake-up.
bool is_wake(const SDL_Event& event);

// Main thread: what happened since the last look. Later news wakes it again.
News take_news();

}  // namespace sdl_pad_watch
