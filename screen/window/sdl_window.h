// The one window, and its renderer where it draws through one. Main thread
// only.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl_window {

// Opens the window full screen (over the desktop, no mode change) or in a
// window; if that form fails, the other. False when neither opens, with
// SDL's reason in `why`.
bool open(bool windowed, std::string& why);

bool is_open();
SDL_Window* window();
SDL_Renderer* renderer();  // null when it draws into its own surface

// Full screen to window and back.
void toggle_full_screen();

// Puts the mouse pointer on the picture's last pixel and hides it over the
// window.
void hide_pointer();

// The window's title: the game's name, then the line when there is one.
// Kept for a window not yet open.
void show_status(const std::string& line);

// Closes the window and leaves SDL.
void close();
// Closes the window, leaves SDL and ends the process with the code.
[[noreturn]] void close_and_exit(int code);

}  // namespace sdl_window
