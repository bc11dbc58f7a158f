/*
 * Decides how a window draws in two steps: facts_about gathers what SDL, the environment, the X
 * server and the GPU devices tell, and choose applies the rules to those facts alone, without
 * touching the system.
 */
#include "screen/window/sdl_drawing_choice.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "screen/window/sdl_gpu_device.h"

#if GULPQUEST_X11
#include <X11/Xlib.h>
#endif

namespace sdl_drawing_choice {
namespace {

bool set(const char* name) {
  const char* value = SDL_getenv(name);
  // Empty and "0" count as not set, while "1" or other text counts as set.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool server_passes_to_gpu(SDL_Window* window) {
#if GULPQUEST_X11
  SDL_SysWMinfo info;
  // SDL reads this version to know the caller's struct layout, so it must be filled in before the
  // query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
  }
  return false;
#else
  // Unknown without Xlib: as if it could.
  (void)window;
  return true;
#endif
}

}  // namespace

Drawing choose(const Facts& facts) {
  if (facts.renderer_named || !facts.x11) return Drawing::renderer;
  const bool gpu = !facts.software_forced && facts.server_passes_to_gpu && facts.gpu_device;
  return gpu ? Drawing::renderer : Drawing::window_surface;
}

Facts facts_about(SDL_Window* window) {
  Facts facts;
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  facts.renderer_named = named != nullptr && *named != '\0';
  const char* video = SDL_GetCurrentVideoDriver();
  facts.x11 = video != nullptr && std::strcmp(video, "x11") == 0;
  // The choice is already settled here, so the probes are skipped; their facts stay false, and
  // choose returns before looking at them.
  if (!facts.x11 || facts.renderer_named) return facts;
  facts.software_forced = set("LIBGL_ALWAYS_SOFTWARE");
  facts.server_passes_to_gpu = server_passes_to_gpu(window);
  facts.gpu_device = sdl_gpu_device::can_open();
  return facts;
}

}  // namespace sdl_drawing_choice
