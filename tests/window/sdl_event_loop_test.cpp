// The window's event loop under floods of events: it handles every one, the
// game's queue keeps the newest 15 keys and drops the older ones, close
// requests are keys like any other, and the loop still carries out what the
// game asks. Each flood runs in a child process on SDL's dummy video driver,
// with the real loop on the main thread and the game's part on its own.
#include "screen/window/sdl_event_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "screen/keys.h"
#include "screen/window/sdl_requests.h"

namespace {

constexpr int flood_size = 10000;
// The child's code when the queue held what it should; nothing else in the
// program ends with it.
constexpr int as_expected = 42;

std::string named(char letter) { return std::string{'\xFF', letter}; }

SDL_Event text_event(char letter) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.text[0] = letter;
  return event;
}

SDL_Event key_event(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  return event;
}

SDL_Event window_event(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

SDL_Event quit_event() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

void ask(sdl_requests::Kind kind, int code = 0) {
  sdl_requests::Request request;
  request.kind = kind;
  request.windowed = true;
  request.code = code;
  sdl_requests::ask(request);
}

std::string shown(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    for (char c : key) text += c == '\xFF' ? std::string("\\xFF") : std::string(1, c);
    text += ' ';
  }
  return text;
}

struct Flood {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::string> kept;  // the queue afterwards, oldest first
};

void PrintTo(const Flood& flood, std::ostream* out) { *out << flood.name; }

// The game's part: opens the window, pushes the flood, then asks for
// something behind it, which the loop answers only after every event before
// it; then it reads the queue and ends the program.
void play_flood(const Flood& flood) {
  ask(sdl_requests::Kind::open_screen);
  for (SDL_Event event : flood.events) {
    while (SDL_PushEvent(&event) < 0) std::this_thread::yield();  // SDL's own queue is full for a moment
  }
  ask(sdl_requests::Kind::hide_pointer);
  std::vector<std::string> kept;
  for (std::string key = keys::pop(); !key.empty(); key = keys::pop()) kept.push_back(key);
  if (kept != flood.kept)
    std::fprintf(stderr, "kept %s instead of %s\n", shown(kept).c_str(), shown(flood.kept).c_str());
  ask(sdl_requests::Kind::end_program, kept == flood.kept ? as_expected : 1);
}

[[noreturn]] void run_window_under(const Flood& flood) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) {
    std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
    std::_Exit(2);
  }
  std::thread(play_flood, std::cref(flood)).detach();
  sdl_event_loop::run();
}

Flood letters() {
  Flood flood{"letters", {}, {}};
  for (int i = 0; i < flood_size; ++i) flood.events.push_back(text_event(static_cast<char>('a' + i % 26)));
  for (int i = flood_size - keys::capacity; i < flood_size; ++i) flood.kept.emplace_back(1, 'a' + i % 26);
  return flood;
}

// Named keys and typed characters in turn, as a keyboard mashed flat sends them.
Flood mixed_keys() {
  const SDL_Keycode keys_down[] = {SDLK_F1, SDLK_HOME, SDLK_DELETE, SDLK_ESCAPE, SDLK_RETURN};
  const std::string key_texts[] = {named(';'), named('G'), named('S'), "\x1B", "\r"};
  Flood flood{"mixed_keys", {}, {}};
  auto key_of = [&](int i) { return i % 2 == 0 ? std::string(1, static_cast<char>('0' + i % 10)) : key_texts[i % 5]; };
  for (int i = 0; i < flood_size; ++i) {
    flood.events.push_back(i % 2 == 0 ? text_event(static_cast<char>('0' + i % 10)) : key_event(keys_down[i % 5]));
  }
  for (int i = flood_size - keys::capacity; i < flood_size; ++i) flood.kept.push_back(key_of(i));
  return flood;
}

// The window manager's close button, pressed 200 times, and SDL's own quit
// event that follows a close: the program ends on neither.
Flood close_requests() {
  Flood flood{"close_requests", {}, {}};
  for (int i = 0; i < 200; ++i) {
    flood.events.push_back(window_event(SDL_WINDOWEVENT_CLOSE));
    flood.events.push_back(quit_event());
  }
  flood.kept.assign(keys::capacity, named('X'));
  return flood;
}

// Keys between storms of window events that only ask for a new picture.
Flood keys_among_redraws() {
  const Uint8 redraws[] = {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN,
                           SDL_WINDOWEVENT_RESTORED};
  Flood flood{"keys_among_redraws", {}, {}};
  for (int i = 0; i < flood_size; ++i) {
    flood.events.push_back(window_event(redraws[i % 4]));
    if (i % 100 == 0) flood.events.push_back(text_event(static_cast<char>('a' + i / 100 % 26)));
  }
  for (int i = 100 - keys::capacity; i < 100; ++i) flood.kept.emplace_back(1, 'a' + i % 26);
  return flood;
}

class EventFlood : public ::testing::TestWithParam<Flood> {};

TEST_P(EventFlood, TheQueueKeepsTheNewestFifteenAndTheLoopGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_window_under(GetParam()), ::testing::ExitedWithCode(as_expected), "");
}

INSTANTIATE_TEST_SUITE_P(Floods, EventFlood,
                         ::testing::Values(letters(), mixed_keys(), close_requests(), keys_among_redraws()),
                         [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

}  // namespace
