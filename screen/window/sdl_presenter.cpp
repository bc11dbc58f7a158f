/*
 * Forwards each call to one of two drawing paths, chosen by whether `start` was given a renderer.
 * The window, the renderer and the shape sit in one record shared by all the calls. `window_point`
 * works out the same placement as the drawing, so that pointer and picture agree.
 */
#include "screen/window/sdl_presenter.h"

#include "screen/cells.h"
#include "screen/picture.h"
#include "screen/window/sdl_renderer_drawing.h"
#include "screen/window/sdl_surface_drawing.h"

namespace sdl_presenter {
namespace {

struct Presenter {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // null when drawing into the window's surface
  picture::Shape shape = picture::Shape::square;
};

Presenter presenter;

SDL_Point output_size() {
  return presenter.renderer != nullptr ? sdl_renderer_drawing::output_size() : sdl_surface_drawing::output_size();
}

}  // namespace

bool start(SDL_Window* window, SDL_Renderer* renderer) {
  presenter.window = window;
  presenter.renderer = renderer;
  if (renderer != nullptr) return sdl_renderer_drawing::start(renderer);
  return sdl_surface_drawing::start(window);
}

// Stops both paths, whichever was in use. The shape stays, so a restart draws in the shape chosen
// before.
void stop() {
  sdl_renderer_drawing::stop();
  sdl_surface_drawing::stop();
  presenter.window = nullptr;
  presenter.renderer = nullptr;
}

bool restart() {
  // Copied first, since `stop` clears both.
  SDL_Window* window = presenter.window;
  SDL_Renderer* renderer = presenter.renderer;
  stop();
  return window != nullptr && start(window, renderer);
}

void draw() {
  if (presenter.renderer != nullptr) {
    sdl_renderer_drawing::draw(presenter.shape);
  } else if (presenter.window != nullptr) {
    sdl_surface_drawing::draw(presenter.shape);
  }
}

// Only the surface path draws just the changed parts; the renderer path presents the whole window
// each time.
void redraw_all() { sdl_surface_drawing::redraw_all(); }

void toggle_shape() {
  presenter.shape = presenter.shape == picture::Shape::square ? picture::Shape::four_by_three : picture::Shape::square;
}

SDL_Point window_point(SDL_Window* window, int x, int y) {
  if (presenter.window == nullptr) return SDL_Point{0, 0};
  const SDL_Point output = output_size();
  int window_width = 0;
  int window_height = 0;
  SDL_GetWindowSize(window, &window_width, &window_height);
  // Guards the divisions below.
  if (output.x <= 0 || output.y <= 0) return SDL_Point{0, 0};
  const picture::Rect target = picture::place({0, 0, output.x, output.y}, presenter.shape).target;
  // Pixel centres on the output, then into window coordinates, which differ
  // on high-density screens.
  const double output_x = target.x + (x + 0.5) * target.width / cells::width;
  const double output_y = target.y + (y + 0.5) * target.height / cells::height;
  // With the target at 40 and a factor of 3, x = 10 has its centre at 40 + 10.5 * 3 = 71.5 on the
  // output; in a window half as wide that is 35.75, cut to 35.
  return SDL_Point{static_cast<int>(output_x * window_width / output.x),
                   static_cast<int>(output_y * window_height / output.y)};
}

}  // namespace sdl_presenter
