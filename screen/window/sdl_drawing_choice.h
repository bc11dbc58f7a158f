// Whether the window draws through an SDL renderer or into its own surface.
//
// SDL's renderers draw with GL, and SDL 2.26 makes a GL context even for its
// software renderer's window surface. Where GL runs on a GPU, that costs the
// processor next to nothing. Where it would run in software (Mesa's
// llvmpipe, softpipe or swrast: a virtual X server, a VM, a desktop on a
// fallback driver), it loads some 70 MB of libraries and starts a thread a
// core for a 320 x 200 picture, and the processor draws either way; there
// the game draws into the window's own surface and loads no GL at all.
//
// GL would be software, judged without loading it, when on SDL's X11 video:
//   - LIBGL_ALWAYS_SOFTWARE is set (Mesa's own switch), or
//   - the X server offers none of DRI3, DRI2 (how Mesa's drivers reach a
//     GPU through X) and NV-GLX (NVIDIA's own driver): Xvfb, Xvnc, Xephyr,
//     or
//   - no GPU device node can be opened: none of /dev/dri/renderD* (Mesa) or
//     /dev/nvidiactl (NVIDIA) opens for reading and writing, as when there is
//     no GPU or the player may not use it.
// A player who names a renderer in SDL_RENDER_DRIVER gets it. Other video
// drivers (Wayland, KMS) keep the renderer: SDL has no surface of its own
// for their windows, and makes the surface with GL anyway.
#pragma once

#include <SDL.h>

namespace sdl_drawing_choice {

enum class Drawing { renderer, window_surface };

struct Facts {
  bool renderer_named = false;  // SDL_RENDER_DRIVER
  bool x11 = false;             // SDL's video driver
  bool software_forced = false;
  bool server_passes_to_gpu = false;  // DRI3, DRI2 or NV-GLX
  bool gpu_device = false;
};

Drawing choose(const Facts& facts);

// The facts about a window just made.
Facts facts_about(SDL_Window* window);

}  // namespace sdl_drawing_choice
