// The mark of a witnessed game in the window (status_note.h): the game's
// glyphs in its palette, drawn outside the picture in the margin below it
// (or above it) at the picture's scale or less; where the window has no
// margin, over the right of the picture's last row while the game waits
// for a key. It never touches the cells, only what the window shows.
#pragma once

#include <SDL.h>

#include <string>

#include "screen/picture.h"

namespace sdl_mark {

struct Placed {
  bool shown = false;
  SDL_Rect rect{0, 0, 0, 0};  // on the output, in its pixels
  std::string text;
  int color = 0;
  bool operator==(const Placed& other) const {
    return shown == other.shown && SDL_RectEquals(&rect, &other.rect) && text == other.text && color == other.color;
  }
};

// Where the mark goes now on an output of `width` x `height` that shows
// the picture as `placement` says.
Placed place(const picture::Placement& placement, int width, int height);

// The mark's text at one pixel a glyph pixel, on black, in `format`; the
// caller frees it.
SDL_Surface* strip(const Placed& placed, Uint32 format);

}  // namespace sdl_mark
