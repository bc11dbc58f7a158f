#include "screen/window/sdl_surface_drawing.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "screen/cells.h"
#include "screen/changed_cells.h"
#include "screen/window/sdl_indexed_picture.h"
#include "screen/window/sdl_mark.h"

namespace sdl_surface_drawing {
namespace {

using picture::Shape;

constexpr int cell_size = picture::glyph_size;
constexpr std::uint64_t no_version = ~std::uint64_t{0};
// The 4:3 shape's smooth step goes in bands of at least this many rows.
constexpr int least_band_rows = 16;

// The 4:3 shape's smooth step shrinks the whole step's rows by a ratio of
// whole numbers, `source_unit` rows to `target_unit`. A band of whole units
// reads only rows of its own, so a band drawn alone is the band drawn with
// all the others.
struct Bands {
  int source_unit = 1;
  int target_unit = 1;
  int units = 1;
  int source_rows() const { return units * source_unit; }
  int target_rows() const { return units * target_unit; }
};

struct Drawing {
  SDL_Window* window = nullptr;
  cells::Picture picture{};  // the newest
  cells::Picture shown{};    // what the window shows
  std::uint64_t version = no_version;
  bool whole = true;  // the next draw redraws the whole window
  SDL_Surface* indexed = nullptr;
  // In the format of the window's surface, or 32 bits a pixel where that
  // has another size.
  SDL_Surface* colored = nullptr;  // the picture
  SDL_Surface* strip = nullptr;    // a band of the 4:3 shape's whole step
  // What is drawn, where the window's surface cannot take it: not 32 bits a
  // pixel, or smaller than the picture (a window manager keeps a window
  // larger). The window shows its middle.
  SDL_Surface* staging = nullptr;
  SDL_Point offset{0, 0};  // of the window in the staging surface
  // What the surfaces above were made for.
  SDL_Surface* surface = nullptr;
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  Shape shape = Shape::square;
  picture::Placement placement{};
  Bands bands;
  sdl_mark::Placed mark;  // the witnessed game's mark, as shown
};

Drawing drawing;

// SDL's scalers take two surfaces of one format, and the smooth one only
// 32 bits a pixel.
bool scalable(Uint32 format) {
  return SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(format) && format != SDL_PIXELFORMAT_ARGB2101010;
}

Bands bands_for(const picture::Placement& placement) {
  const int source = cells::height * placement.upscale_y;
  const int target = placement.target.height;
  const int common = std::gcd(source, target);
  const int target_unit = target / common;
  return Bands{source / common, target_unit, (least_band_rows + target_unit - 1) / target_unit};
}

void free_surfaces() {
  SDL_FreeSurface(drawing.colored);
  SDL_FreeSurface(drawing.strip);
  SDL_FreeSurface(drawing.staging);
  drawing.colored = drawing.strip = drawing.staging = nullptr;
  drawing.surface = nullptr;
}

bool made_for(const SDL_Surface* surface, Shape shape) {
  return drawing.colored != nullptr && surface == drawing.surface && surface->pixels == drawing.pixels &&
         surface->w == drawing.width && surface->h == drawing.height && surface->format->format == drawing.format &&
         shape == drawing.shape;
}

// The surfaces for a new window surface or shape.
bool prepare(SDL_Surface* surface, Shape shape) {
  free_surfaces();
  const Uint32 format =
      scalable(surface->format->format) ? surface->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
  const picture::Rect fitted = picture::place({0, 0, surface->w, surface->h}, shape).target;
  const int width = std::max(surface->w, fitted.width);
  const int height = std::max(surface->h, fitted.height);
  drawing.placement = picture::place({0, 0, width, height}, shape);
  drawing.offset = SDL_Point{(width - surface->w) / 2, (height - surface->h) / 2};
  drawing.bands = bands_for(drawing.placement);
  drawing.colored = SDL_CreateRGBSurfaceWithFormat(0, cells::width, cells::height, 32, format);
  if (shape == Shape::four_by_three) {
    const int rows = drawing.bands.source_rows() + 2 * drawing.placement.upscale_y;
    drawing.strip = SDL_CreateRGBSurfaceWithFormat(0, cells::width * drawing.placement.upscale_x, rows, 32, format);
  }
  const bool staged = format != surface->format->format || width != surface->w || height != surface->h;
  if (staged) drawing.staging = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  const bool made = drawing.colored != nullptr && (shape == Shape::square || drawing.strip != nullptr) &&
                    (!staged || drawing.staging != nullptr);
  if (!made) {
    free_surfaces();
    return false;
  }
  drawing.surface = surface;
  drawing.pixels = surface->pixels;
  drawing.width = surface->w;
  drawing.height = surface->h;
  drawing.format = surface->format->format;
  drawing.shape = shape;
  return true;
}

SDL_Rect pixels_of(const changed_cells::Block& block) {
  return SDL_Rect{block.column * cell_size, block.row * cell_size, block.columns * cell_size, block.rows * cell_size};
}

// Square pixels: each picture pixel a whole square of the window's.
SDL_Rect draw_square(const SDL_Rect& from, SDL_Surface* out) {
  const picture::Placement& placement = drawing.placement;
  SDL_Rect to{placement.target.x + from.x * placement.upscale_x, placement.target.y + from.y * placement.upscale_y,
              from.w * placement.upscale_x, from.h * placement.upscale_y};
  SDL_SoftStretch(drawing.colored, &from, out, &to);
  return to;
}

// One band of the 4:3 shape in the columns of `from`: the picture's rows
// under it scaled up sharp by whole factors, then smoothly to the band.
void draw_band(const SDL_Rect& from, int band, SDL_Surface* out) {
  const picture::Placement& placement = drawing.placement;
  const int upscale_y = placement.upscale_y;
  const Bands& bands = drawing.bands;
  const int target_top = band * bands.target_rows();
  // The last band may be short, by whole units.
  const int target_rows = std::min(bands.target_rows(), placement.target.height - target_top);
  const int source_top = band * bands.source_rows();
  const int source_rows = target_rows / bands.target_unit * bands.source_unit;
  const int picture_top = source_top / upscale_y;
  const int picture_bottom = (source_top + source_rows + upscale_y - 1) / upscale_y;
  const int x = from.x * placement.upscale_x;
  const int width = from.w * placement.upscale_x;
  SDL_Rect rows{from.x, picture_top, from.w, picture_bottom - picture_top};
  SDL_Rect sharp{x, 0, width, rows.h * upscale_y};
  SDL_SoftStretch(drawing.colored, &rows, drawing.strip, &sharp);
  SDL_Rect smooth_from{x, source_top - picture_top * upscale_y, width, source_rows};
  SDL_Rect to{placement.target.x + x, placement.target.y + target_top, width, target_rows};
  SDL_SoftStretchLinear(drawing.strip, &smooth_from, out, &to);
}

SDL_Rect draw_shaped(const SDL_Rect& from, SDL_Surface* out) {
  const picture::Placement& placement = drawing.placement;
  const int source_top = from.y * placement.upscale_y;
  const int source_bottom = (from.y + from.h) * placement.upscale_y;
  const int first = source_top / drawing.bands.source_rows();
  const int last = (source_bottom - 1) / drawing.bands.source_rows();
  for (int band = first; band <= last; ++band) draw_band(from, band, out);
  const int top = first * drawing.bands.target_rows();
  const int bottom = std::min(placement.target.height, (last + 1) * drawing.bands.target_rows());
  return SDL_Rect{placement.target.x + from.x * placement.upscale_x, placement.target.y + top,
                  from.w * placement.upscale_x, bottom - top};
}

// Black around the picture; the picture covers the rest.
void fill_borders(SDL_Surface* out) {
  const picture::Rect& target = drawing.placement.target;
  const int right = target.x + target.width;
  const int bottom = target.y + target.height;
  const SDL_Rect borders[] = {{0, 0, out->w, target.y},
                              {0, bottom, out->w, out->h - bottom},
                              {0, target.y, target.x, target.height},
                              {right, target.y, out->w - right, target.height}};
  SDL_FillRects(out, borders, 4, SDL_MapRGB(out->format, 0, 0, 0));
}

std::vector<changed_cells::Block> blocks_to_draw() {
  if (drawing.whole) return {changed_cells::Block{0, 0, cells::columns, cells::rows}};
  return changed_cells::merge(changed_cells::find(drawing.shown, drawing.picture));
}

// Draws the blocks into `out`; the window's rectangles they cover.
std::vector<SDL_Rect> draw_blocks(const std::vector<changed_cells::Block>& blocks, SDL_Surface* out) {
  for (const changed_cells::Block& block : blocks) {
    SDL_Rect from = pixels_of(block);
    SDL_Rect to = from;
    SDL_BlitSurface(drawing.indexed, &from, drawing.colored, &to);
  }
  std::vector<SDL_Rect> drawn;
  for (const changed_cells::Block& block : blocks) {
    const SDL_Rect from = pixels_of(block);
    drawn.push_back(drawing.shape == Shape::square ? draw_square(from, out) : draw_shaped(from, out));
  }
  return drawn;
}

// Sends the drawn rectangles, given where they were drawn, to the window.
void send(SDL_Surface* surface, const std::vector<SDL_Rect>& drawn) {
  const SDL_Rect window{0, 0, surface->w, surface->h};
  std::vector<SDL_Rect> rects;
  for (const SDL_Rect& rect : drawn) {
    const SDL_Rect moved{rect.x - drawing.offset.x, rect.y - drawing.offset.y, rect.w, rect.h};
    SDL_Rect shown;
    if (SDL_IntersectRect(&moved, &window, &shown)) rects.push_back(shown);
  }
  if (drawing.whole) rects.assign(1, window);
  if (drawing.staging != nullptr) {
    for (const SDL_Rect& rect : rects) {
      SDL_Rect from{rect.x + drawing.offset.x, rect.y + drawing.offset.y, rect.w, rect.h};
      SDL_Rect to = rect;
      SDL_BlitSurface(drawing.staging, &from, surface, &to);
    }
  }
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(drawing.window, rects.data(), static_cast<int>(rects.size()));
}

// The mark beside the picture (or over it), into `out`; the rectangle it
// covers.
void draw_mark(const sdl_mark::Placed& mark, SDL_Surface* out, std::vector<SDL_Rect>& drawn) {
  SDL_Surface* strip = sdl_mark::strip(mark, out->format->format);
  if (strip == nullptr) return;
  SDL_Rect to = mark.rect;
  SDL_BlitScaled(strip, nullptr, out, &to);
  SDL_FreeSurface(strip);
  drawn.push_back(mark.rect);
}

}  // namespace

bool start(SDL_Window* window) {
  stop();
  drawing.window = window;
  drawing.indexed = sdl_indexed_picture::surface_over(drawing.picture);
  if (drawing.indexed == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    stop();
    return false;
  }
  return true;
}

void stop() {
  free_surfaces();
  SDL_FreeSurface(drawing.indexed);
  drawing = Drawing{};
}

void draw(Shape shape) {
  if (drawing.window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(drawing.window);
  if (surface == nullptr) return;
  if (!made_for(surface, shape)) {
    drawing.whole = true;
    if (!prepare(surface, shape)) return;
  }
  SDL_Surface* out = drawing.staging != nullptr ? drawing.staging : surface;
  // A mark that comes, goes or changes is drawn with everything round it.
  const sdl_mark::Placed mark = sdl_mark::place(drawing.placement, out->w, out->h);
  if (!(mark == drawing.mark)) drawing.whole = true;
  drawing.mark = mark;
  const std::uint64_t version = cells::snapshot(drawing.picture);
  if (!drawing.whole && version == drawing.version) return;
  const std::vector<changed_cells::Block> blocks = blocks_to_draw();
  if (drawing.whole) fill_borders(out);
  std::vector<SDL_Rect> drawn = draw_blocks(blocks, out);
  if (mark.shown && (!drawn.empty() || drawing.whole)) draw_mark(mark, out, drawn);
  if (!drawn.empty() || drawing.whole) send(surface, drawn);
  drawing.shown = drawing.picture;
  drawing.version = version;
  drawing.whole = false;
}

void redraw_all() { drawing.whole = true; }

SDL_Point output_size() {
  SDL_Point size{0, 0};
  if (drawing.window != nullptr) SDL_GetWindowSizeInPixels(drawing.window, &size.x, &size.y);
  return size;
}

}  // namespace sdl_surface_drawing
