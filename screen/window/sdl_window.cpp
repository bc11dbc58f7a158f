#include "screen/window/sdl_window.h"

#include <cstdlib>
#include <string>

#include "screen/cells.h"
#include "screen/front_end.h"
#include "screen/glyphs.h"
#include "screen/picture.h"
#include "screen/status_note.h"
#include "screen/window/sdl_drawing_choice.h"
#include "screen/window/sdl_layout.h"
#include "screen/window/sdl_presenter.h"
#include "screen/window/sdl_video_drivers.h"

namespace sdl_window {
namespace {

SDL_Window* the_window = nullptr;
SDL_Renderer* the_renderer = nullptr;
std::string title = "Gulpquest";

// Xlib ends the program with exit() when it meets an X error or loses its
// display, from whichever call met it. At close that can be the answer to a
// wake-up SDL sent the window from the game's thread a moment before the
// window went (the X server may take the two connections' requests in
// either order). exit() would then destroy the locks the game's thread
// still waits on, and hang. The game's own way out goes first instead: the
// recording kept, the last words said, the status it meant.
int meant_status = 1;

void end_as_meant() {
  front_end::keep_recording();
  front_end::leave(meant_status);
}

// A window's size in desktop coordinates: the largest whole multiple of
// the picture that fits the desktop beside its panels. Full screen keeps it
// for when it goes back to a window. A witnessed game's window makes room
// for its mark, a row of glyphs above and below the picture, where the
// desktop has it.
SDL_Point window_size() {
  SDL_Rect usable{0, 0, cells::width, cells::height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int factor = sdl_layout::window_factor(usable.w, usable.h);
  const SDL_Point size{cells::width * factor, cells::height * factor};
  const int room = 2 * cells::glyph_size * factor;
  constexpr int title_bar = 64;
  const bool witnessed = status_note::mark().state != status_note::Witness::none;
  return witnessed && size.y + room + title_bar <= usable.h ? SDL_Point{size.x, size.y + room} : size;
}

// The window's icon is the hero's own glyph, light green on black, each
// glyph pixel a 4 x 4 block.
void set_icon(SDL_Window* window) {
  constexpr int scale = 4;
  constexpr int hero = 1;
  constexpr int light_green = 10;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, picture::glyph_size * scale, picture::glyph_size * scale, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  auto* pixels = static_cast<Uint32*>(icon->pixels);
  const int pitch = icon->pitch / 4;
  for (int y = 0; y < picture::glyph_size * scale; ++y) {
    for (int x = 0; x < picture::glyph_size * scale; ++x) {
      const bool lit = glyphs[hero][y / scale] & (0x80 >> (x / scale));
      pixels[y * pitch + x] = 0xFF000000u | (lit ? cells::palette[light_green] : 0);
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void destroy() {
  sdl_presenter::stop();
  if (the_renderer != nullptr) SDL_DestroyRenderer(the_renderer);
  if (the_window != nullptr) SDL_DestroyWindow(the_window);
  the_renderer = nullptr;
  the_window = nullptr;
}

// Into the window's surface where GL would be software, if that works;
// else through a renderer.
bool start_drawing() {
  set_icon(the_window);
  const auto drawing = sdl_drawing_choice::choose(sdl_drawing_choice::facts_about(the_window));
  if (drawing == sdl_drawing_choice::Drawing::window_surface && sdl_presenter::start(the_window, nullptr)) return true;
  the_renderer = SDL_CreateRenderer(the_window, -1, 0);
  return the_renderer != nullptr && sdl_presenter::start(the_window, the_renderer);
}

bool open_form(bool windowed, std::string& why) {
  const SDL_Point size = window_size();
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  the_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (the_window == nullptr || !start_drawing()) {
    why = SDL_GetError();
    destroy();
    return false;
  }
  // Small enough to be the smallest whole multiple in either shape.
  SDL_SetWindowMinimumSize(the_window, cells::width, cells::height * 6 / 5);
  return true;
}

}  // namespace

bool open(bool windowed, std::string& why) {
  if (is_open()) return true;
  if (!sdl_video_drivers::start(why)) return false;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  if (open_form(windowed, why) || open_form(!windowed, why)) {
    SDL_StartTextInput();
    static const bool ends_as_meant = std::atexit(end_as_meant) == 0;
    (void)ends_as_meant;
    return true;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

bool is_open() { return the_window != nullptr; }
SDL_Window* window() { return the_window; }
SDL_Renderer* renderer() { return the_renderer; }

void toggle_full_screen() {
  if (the_window == nullptr) return;
  const bool full = (SDL_GetWindowFlags(the_window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(the_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void hide_pointer() {
  if (the_window == nullptr) return;
  const SDL_Point corner = sdl_presenter::window_point(the_window, cells::width - 1, cells::height - 1);
  SDL_WarpMouseInWindow(the_window, corner.x, corner.y);
  SDL_ShowCursor(SDL_DISABLE);
}

void show_status(const std::string& line) {
  title = line.empty() ? "Gulpquest" : "Gulpquest - " + line;
  if (the_window != nullptr) SDL_SetWindowTitle(the_window, title.c_str());
}

void close() {
  destroy();
  SDL_Quit();
}

void close_and_exit(int code) {
  meant_status = code;
  close();
  front_end::leave(code);
}

}  // namespace sdl_window
