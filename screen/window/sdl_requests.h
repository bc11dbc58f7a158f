// The hand-over between the game's thread and the main thread, which owns
// the window: the game asks for the few things only the window can do and
// waits for them, and tells the main thread when the picture changed. SDL
// user events wake the main thread out of its wait.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl_requests {

enum class Kind { none, open_screen, hide_pointer, end_program };

struct Request {
  Kind kind = Kind::none;
  bool windowed = false;  // open_screen
  int code = 0;           // end_program
};

// Main thread, once SDL's events are up and before the game starts.
bool start();

// Game thread: returns once the main thread has carried the request out
// (end_program never returns).
void ask(const Request& request);

// The character screen's change hook, on the game's thread: notes the
// change and wakes nobody, since a frame is drawn in many pieces.
void picture_changed();

// The front end's rest_begins (front_end.h), on the game's thread: what it drew
// is whole now, so a change wakes the main thread, once however many came
// before it looks.
void game_resting();

// Main thread: whether an event is a request.
bool is_request(const SDL_Event& event);

// Any thread: an ending signal arrived, and the main thread is to end by
// it; false when SDL's queue could not take the news.
bool signal_arrived(int signal);
// Main thread: the signal an event brings, or 0.
int signal_of(const SDL_Event& event);

// Main thread: the waiting request, and the answer once it is done.
Request take();
void answer();

// Main thread, before it reads the picture: whether it changed since the
// last look. Later changes wake the main thread again.
bool take_picture_change();

// Any thread, without waiting: the status line (and the mark beside the
// picture) changed; the loop takes the newest line when it comes to it.
void status_changed(const std::string& line);
bool is_status(const SDL_Event& event);
std::string take_status();

}  // namespace sdl_requests
