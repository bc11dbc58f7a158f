// Windows has no device folder to watch: there is no watcher, and the event
// loop polls the open controllers as SDL's own wait would.
#include "screen/window/sdl_pad_watch.h"

namespace sdl_pad_watch {

bool start(const std::string&) { return false; }

bool watch(const std::vector<std::string>& paths) { return paths.empty(); }

bool is_wake(const SDL_Event&) { return false; }

News take_news() { return News{}; }

}  // namespace sdl_pad_watch
