#include "screen/window/sdl_presenter.h"

#include <cstdint>

#include "screen/cells.h"
#include "screen/window/sdl_layout.h"

namespace sdl_presenter {
namespace {

constexpr std::uint64_t no_version = ~std::uint64_t{0};

struct Presenter {
  SDL_Renderer* renderer = nullptr;
  cells::Picture picture{};
  std::uint64_t version = no_version;
  SDL_Surface* indexed = nullptr;     // over `picture`, with the palette
  SDL_Surface* true_color = nullptr;  // what the texture takes
  SDL_Texture* texture = nullptr;     // the picture, drawn sharp
  SDL_Texture* upscaled = nullptr;    // the 4:3 shape's first, whole step
  int upscaled_width = 0;
  int upscaled_height = 0;
  sdl_layout::Shape shape = sdl_layout::Shape::square;
};

Presenter presenter;

bool set_palette(SDL_Surface* surface) {
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t rgb = cells::palette[i];
    colors[i] = SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  }
  return SDL_SetPaletteColors(surface->format->palette, colors, 0, 256) == 0;
}

void upload_picture() {
  const std::uint64_t version = cells::snapshot(presenter.picture);
  if (version == presenter.version) return;
  presenter.version = version;
  SDL_BlitSurface(presenter.indexed, nullptr, presenter.true_color, nullptr);
  SDL_UpdateTexture(presenter.texture, nullptr, presenter.true_color->pixels, presenter.true_color->pitch);
}

sdl_layout::Placement current_placement() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(presenter.renderer, &width, &height);
  return sdl_layout::place(width, height, presenter.shape);
}

// The whole-multiple texture of the 4:3 shape, made anew when the factors
// change; null when the renderer cannot draw into textures.
SDL_Texture* upscaled_texture(int width, int height) {
  if (presenter.upscaled != nullptr && presenter.upscaled_width == width && presenter.upscaled_height == height) {
    return presenter.upscaled;
  }
  if (presenter.upscaled != nullptr) SDL_DestroyTexture(presenter.upscaled);
  presenter.upscaled = nullptr;
  if (!SDL_RenderTargetSupported(presenter.renderer)) return nullptr;
  presenter.upscaled =
      SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (presenter.upscaled == nullptr) return nullptr;
  SDL_SetTextureScaleMode(presenter.upscaled, SDL_ScaleModeLinear);
  presenter.upscaled_width = width;
  presenter.upscaled_height = height;
  return presenter.upscaled;
}

// Sharp, then smooth: whole factors into the render target, then one linear
// step to the final size. Without render targets, one linear step.
SDL_Texture* shaped_source(const sdl_layout::Placement& placement) {
  SDL_Texture* upscaled = upscaled_texture(cells::width * placement.upscale_x, cells::height * placement.upscale_y);
  if (upscaled == nullptr || SDL_SetRenderTarget(presenter.renderer, upscaled) != 0) {
    SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeLinear);
    return presenter.texture;
  }
  SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeNearest);
  SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, nullptr);
  SDL_SetRenderTarget(presenter.renderer, nullptr);
  return upscaled;
}

}  // namespace

bool start(SDL_Renderer* renderer) {
  presenter.renderer = renderer;
  presenter.version = no_version;
  presenter.indexed = SDL_CreateRGBSurfaceWithFormatFrom(presenter.picture.data(), cells::width, cells::height, 8,
                                                         cells::width, SDL_PIXELFORMAT_INDEX8);
  presenter.true_color = SDL_CreateRGBSurfaceWithFormat(0, cells::width, cells::height, 32, SDL_PIXELFORMAT_RGB888);
  presenter.texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, cells::width, cells::height);
  if (presenter.indexed == nullptr || presenter.true_color == nullptr || presenter.texture == nullptr ||
      !set_palette(presenter.indexed)) {
    stop();
    return false;
  }
  SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeNearest);
  return true;
}

void stop() {
  if (presenter.upscaled != nullptr) SDL_DestroyTexture(presenter.upscaled);
  if (presenter.texture != nullptr) SDL_DestroyTexture(presenter.texture);
  SDL_FreeSurface(presenter.true_color);
  SDL_FreeSurface(presenter.indexed);
  const sdl_layout::Shape shape = presenter.shape;
  presenter = Presenter{};
  presenter.shape = shape;
}

bool restart() {
  SDL_Renderer* renderer = presenter.renderer;
  stop();
  return renderer != nullptr && start(renderer);
}

void draw() {
  if (presenter.renderer == nullptr) return;
  upload_picture();
  const sdl_layout::Placement placement = current_placement();
  SDL_Texture* source = presenter.texture;
  if (presenter.shape == sdl_layout::Shape::four_by_three) {
    source = shaped_source(placement);
  } else {
    SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter.renderer);
  const SDL_Rect target{placement.target.x, placement.target.y, placement.target.width, placement.target.height};
  SDL_RenderCopy(presenter.renderer, source, nullptr, &target);
  SDL_RenderPresent(presenter.renderer);
}

void toggle_shape() {
  presenter.shape =
      presenter.shape == sdl_layout::Shape::square ? sdl_layout::Shape::four_by_three : sdl_layout::Shape::square;
}

SDL_Point window_point(SDL_Window* window, int x, int y) {
  if (presenter.renderer == nullptr) return SDL_Point{0, 0};
  int output_width = 0;
  int output_height = 0;
  int window_width = 0;
  int window_height = 0;
  SDL_GetRendererOutputSize(presenter.renderer, &output_width, &output_height);
  SDL_GetWindowSize(window, &window_width, &window_height);
  if (output_width <= 0 || output_height <= 0) return SDL_Point{0, 0};
  const sdl_layout::Rect target = current_placement().target;
  // Pixel centres on the output, then into window coordinates, which differ
  // on high-density screens.
  const double output_x = target.x + (x + 0.5) * target.width / cells::width;
  const double output_y = target.y + (y + 0.5) * target.height / cells::height;
  return SDL_Point{static_cast<int>(output_x * window_width / output_width),
                   static_cast<int>(output_y * window_height / output_height)};
}

}  // namespace sdl_presenter
