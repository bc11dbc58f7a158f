/*
 * Turns the cell picture into a frame: a snapshot goes through the palette into a true-colour
 * surface, from there into a texture, and the renderer scales that over black. All steps share the
 * one `drawing` state, which start fills and stop resets; draw does nothing while it holds no
 * renderer. An unchanged picture version skips the upload, but the window is still cleared, copied
 * and presented. The 4:3 shape passes through a second texture first.
 */
#include "screen/window/sdl_renderer_drawing.h"

#include <cstdint>

#include "screen/cells.h"
#include "screen/picture.h"
#include "screen/window/sdl_indexed_picture.h"
#include "screen/window/sdl_mark.h"

namespace sdl_renderer_drawing {
namespace {

// Stands for nothing uploaded yet, so that the first snapshot differs from it and fills the new
// texture.
constexpr std::uint64_t no_version = ~std::uint64_t{0};

// The surfaces and textures are owned here and freed by stop; the renderer belongs to the caller.
struct Drawing {
  SDL_Renderer* renderer = nullptr;
  cells::Picture picture{};
  std::uint64_t version = no_version;
  SDL_Surface* indexed = nullptr;     // over `picture`, with the palette
  SDL_Surface* true_color = nullptr;  // what the texture takes
  SDL_Texture* texture = nullptr;     // the picture, drawn sharp
  SDL_Texture* upscaled = nullptr;    // the 4:3 shape's first, whole step
  int upscaled_width = 0;
  int upscaled_height = 0;
  SDL_Texture* mark = nullptr;  // the witnessed game's mark, as `marked` says it
  sdl_mark::Placed marked;
};

Drawing drawing;

void upload_picture() {
  const std::uint64_t version = cells::snapshot(drawing.picture);
  if (version == drawing.version) return;
  drawing.version = version;
  // The indexed surface lies over the snapshot just taken, so the blit reads the new pixels. It
  // also converts them, since SDL_UpdateTexture expects the texture's own format.
  SDL_BlitSurface(drawing.indexed, nullptr, drawing.true_color, nullptr);
  SDL_UpdateTexture(drawing.texture, nullptr, drawing.true_color->pixels, drawing.true_color->pitch);
}

// The whole-multiple texture of the 4:3 shape, made anew when the factors
// change; null when the renderer cannot draw into textures.
SDL_Texture* upscaled_texture(int width, int height) {
  if (drawing.upscaled != nullptr && drawing.upscaled_width == width && drawing.upscaled_height == height) {
    return drawing.upscaled;
  }
  if (drawing.upscaled != nullptr) SDL_DestroyTexture(drawing.upscaled);
  // Cleared before the early returns below, so that a failure leaves null, not a destroyed
  // texture, and the next call tries again.
  drawing.upscaled = nullptr;
  if (!SDL_RenderTargetSupported(drawing.renderer)) return nullptr;
  drawing.upscaled =
      SDL_CreateTexture(drawing.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (drawing.upscaled == nullptr) return nullptr;
  SDL_SetTextureScaleMode(drawing.upscaled, SDL_ScaleModeLinear);
  drawing.upscaled_width = width;
  drawing.upscaled_height = height;
  return drawing.upscaled;
}

// Sharp, then smooth: whole factors into the render target, then one linear
// step to the final size. Without render targets, one linear step.
SDL_Texture* shaped_source(const picture::Placement& placement) {
  // With factors 2 and 3 the target is 2 * cells::width by 3 * cells::height, each picture pixel a
  // sharp 2 by 3 block for the linear step to smooth.
  SDL_Texture* upscaled = upscaled_texture(cells::width * placement.upscale_x, cells::height * placement.upscale_y);
  if (upscaled == nullptr || SDL_SetRenderTarget(drawing.renderer, upscaled) != 0) {
    SDL_SetTextureScaleMode(drawing.texture, SDL_ScaleModeLinear);
    return drawing.texture;
  }
  SDL_SetTextureScaleMode(drawing.texture, SDL_ScaleModeNearest);
  SDL_RenderCopy(drawing.renderer, drawing.texture, nullptr, nullptr);
  // Back to the window before draw clears and copies; otherwise the frame would land in the
  // upscaled texture itself.
  SDL_SetRenderTarget(drawing.renderer, nullptr);
  return upscaled;
}

// The mark beside the picture, its texture made anew when its words change.
void draw_mark(const sdl_mark::Placed& mark) {
  // A mark that only moves or changes size keeps its texture, as the copy stretches it to the new
  // rectangle. After a failure the texture is null, so the next draw tries again.
  if (drawing.mark == nullptr || mark.text != drawing.marked.text || mark.color != drawing.marked.color) {
    if (drawing.mark != nullptr) SDL_DestroyTexture(drawing.mark);
    SDL_Surface* strip = sdl_mark::strip(mark, SDL_PIXELFORMAT_RGB888);
    drawing.mark = strip != nullptr ? SDL_CreateTextureFromSurface(drawing.renderer, strip) : nullptr;
    SDL_FreeSurface(strip);
    if (drawing.mark == nullptr) return;
    SDL_SetTextureScaleMode(drawing.mark, SDL_ScaleModeNearest);
  }
  drawing.marked = mark;
  SDL_RenderCopy(drawing.renderer, drawing.mark, nullptr, &mark.rect);
}

}  // namespace

bool start(SDL_Renderer* renderer) {
  drawing.renderer = renderer;
  drawing.version = no_version;
  drawing.indexed = sdl_indexed_picture::surface_over(drawing.picture);
  drawing.true_color = SDL_CreateRGBSurfaceWithFormat(0, cells::width, cells::height, 32, SDL_PIXELFORMAT_RGB888);
  drawing.texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, cells::width, cells::height);
  if (drawing.indexed == nullptr || drawing.true_color == nullptr || drawing.texture == nullptr) {
    stop();
    return false;
  }
  SDL_SetTextureScaleMode(drawing.texture, SDL_ScaleModeNearest);
  return true;
}

// Run this while the renderer still exists, since destroying a renderer frees its textures too. It
// also cleans up after a start that got only halfway.
void stop() {
  if (drawing.mark != nullptr) SDL_DestroyTexture(drawing.mark);
  if (drawing.upscaled != nullptr) SDL_DestroyTexture(drawing.upscaled);
  if (drawing.texture != nullptr) SDL_DestroyTexture(drawing.texture);
  SDL_FreeSurface(drawing.true_color);
  SDL_FreeSurface(drawing.indexed);
  drawing = Drawing{};
}

void draw(picture::Shape shape) {
  if (drawing.renderer == nullptr) return;
  upload_picture();
  const SDL_Point size = output_size();
  const picture::Placement placement = picture::place({0, 0, size.x, size.y}, shape);
  SDL_Texture* source = drawing.texture;
  if (shape == picture::Shape::four_by_three) {
    source = shaped_source(placement);
  } else {
    // The scale mode stays with the texture, and shaped_source may have left it linear.
    SDL_SetTextureScaleMode(drawing.texture, SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(drawing.renderer, 0, 0, 0, 255);
  SDL_RenderClear(drawing.renderer);
  const SDL_Rect target{placement.target.x, placement.target.y, placement.target.width, placement.target.height};
  SDL_RenderCopy(drawing.renderer, source, nullptr, &target);
  const sdl_mark::Placed mark = sdl_mark::place(placement, size.x, size.y);
  if (mark.shown) draw_mark(mark);
  SDL_RenderPresent(drawing.renderer);
}

SDL_Point output_size() {
  SDL_Point size{0, 0};
  if (drawing.renderer != nullptr) SDL_GetRendererOutputSize(drawing.renderer, &size.x, &size.y);
  return size;
}

}  // namespace sdl_renderer_drawing
