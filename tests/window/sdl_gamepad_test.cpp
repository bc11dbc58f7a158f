// Game controllers in the window's real event loop, on SDL's dummy video
// driver with SDL's virtual controllers, plugged in and out while it runs:
// each control sends its key through the game's queue, a held direction
// repeats, the stick's dead zone holds and several controllers play at once.
// Each case runs in a child process, with the loop on the main thread and
// the case on the game's thread.
#include "screen/window/sdl_gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "screen/keys.h"
#include "screen/window/sdl_event_loop.h"
#include "screen/window/sdl_requests.h"

namespace {

// The child's code when the case held; nothing else in the program ends with it.
constexpr int as_expected = 42;
// Generous, for loaded machines and the sanitizers: nothing waits this long
// when all is well.
constexpr double patience = 5.0;

const std::string up = "\xFFH";
const std::string down = "\xFFP";
const std::string left = "\xFFK";
const std::string right = "\xFFM";

std::string shown(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    for (char c : key) {
      if (c == '\xFF') {
        text += "\\xFF";
      } else if (c == '\x1B') {
        text += "Esc";
      } else {
        text += c == ' ' ? std::string("Space") : std::string(1, c);
      }
    }
    text += ' ';
  }
  return text;
}

void ask(sdl_requests::Kind kind, int code = 0) {
  sdl_requests::Request request;
  request.kind = kind;
  request.windowed = true;
  request.code = code;
  sdl_requests::ask(request);
}

// Returns once the loop has handled every event queued so far: the second
// request goes behind anything the loop queued while answering the first.
void settle() {
  ask(sdl_requests::Kind::hide_pointer);
  ask(sdl_requests::Kind::hide_pointer);
}

std::vector<std::string> take_keys() {
  std::vector<std::string> taken;
  for (std::string key = keys::pop(); !key.empty(); key = keys::pop()) taken.push_back(key);
  return taken;
}

[[noreturn]] void end(bool held, const std::string& why) {
  if (!held) std::fprintf(stderr, "%s\n", why.c_str());
  ask(sdl_requests::Kind::end_program, held ? as_expected : 1);
  std::_Exit(1);  // never reached: the main thread ends the process
}

void expect_keys(const std::vector<std::string>& expected, const char* when) {
  const std::vector<std::string> got = take_keys();
  if (got != expected) end(false, std::string(when) + ": " + shown(got) + "instead of " + shown(expected));
}

std::string next_key(const char* when) {
  if (!keys::wait_for(patience)) end(false, std::string("no key ") + when);
  return keys::pop();
}

// One of SDL's virtual controllers, with every button and axis of a game
// controller, as the game's thread plugs it in and works it.
class Pad {
 public:
  void plug_in() {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    joystick_ = device < 0 ? nullptr : SDL_JoystickOpen(device);
    if (joystick_ == nullptr) end(false, std::string("no virtual controller: ") + SDL_GetError());
    id_ = SDL_JoystickInstanceID(joystick_);
    // Triggers rest at the bottom of the joystick's range.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  }

  // The new state, once the loop has read it and handled what it meant.
  void set_button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    wait_until([&] { return SDL_JoystickGetButton(joystick_, button) == (down ? 1 : 0); });
  }

  void set_axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    wait_until([&] { return SDL_JoystickGetAxis(joystick_, axis) == value; });
  }

  void unplug() {
    SDL_JoystickClose(joystick_);
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
      if (SDL_JoystickGetDeviceInstanceID(device) == id_) SDL_JoystickDetachVirtual(device);
    }
    settle();
  }

 private:
  template <typename Done>
  void wait_until(Done done) {
    for (int tries = 0; !done(); ++tries) {
      if (tries > patience * 1000) end(false, "the loop never read the controller");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    settle();
  }

  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

[[noreturn]] void run_window_with(void (*play)()) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // SDL drops a controller's news while no window has the keyboard, as
  // when the player is in another program; the dummy window never has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) {
    std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
    std::_Exit(2);
  }
  sdl_gamepad::start();
  std::thread(play).detach();
  sdl_event_loop::run();
}

// The game's thread: the window opens, a controller is plugged in.
Pad& open_with_pad() {
  ask(sdl_requests::Kind::open_screen);
  static Pad pad;
  pad.plug_in();
  settle();
  keys::clear();
  return pad;
}

// One control worked: a button pressed and let go, or an axis moved.
struct Step {
  bool is_button;
  int which;
  int value;  // pressed (1) or not; the axis's value
};

Step press(SDL_GameControllerButton button) { return Step{true, button, 1}; }
Step let_go(SDL_GameControllerButton button) { return Step{true, button, 0}; }
Step tilt(SDL_GameControllerAxis axis, int value) { return Step{false, axis, value}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> keys;  // what the game's queue holds afterwards
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case* current = nullptr;

void play_case() {
  Pad& pad = open_with_pad();
  for (const Step& step : current->steps) {
    if (step.is_button) {
      pad.set_button(static_cast<SDL_GameControllerButton>(step.which), step.value != 0);
    } else {
      pad.set_axis(static_cast<SDL_GameControllerAxis>(step.which), static_cast<Sint16>(step.value));
    }
  }
  expect_keys(current->keys, current->name);
  end(true, "");
}

Case button(const char* name, SDL_GameControllerButton which, std::vector<std::string> keys) {
  return Case{name, {press(which), let_go(which)}, std::move(keys)};
}

constexpr auto lx = SDL_CONTROLLER_AXIS_LEFTX;
constexpr auto ly = SDL_CONTROLLER_AXIS_LEFTY;

const Case cases[] = {
    button("dpad_up", SDL_CONTROLLER_BUTTON_DPAD_UP, {up}),
    button("dpad_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {down}),
    button("dpad_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {left}),
    button("dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {right}),
    button("south_bombs", SDL_CONTROLLER_BUTTON_A, {"B"}),
    button("north_says_yes", SDL_CONTROLLER_BUTTON_Y, {"Y"}),
    button("east_says_no", SDL_CONTROLLER_BUTTON_B, {"N"}),
    button("start_is_escape", SDL_CONTROLLER_BUTTON_START, {"\x1B"}),
    button("back_is_nothing", SDL_CONTROLLER_BUTTON_BACK, {}),
    button("west_is_a_space", SDL_CONTROLLER_BUTTON_X, {" "}),
    button("shoulder_is_a_space", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {" "}),
    button("stick_click_is_a_space", SDL_CONTROLLER_BUTTON_RIGHTSTICK, {" "}),
    button("guide_is_a_space", SDL_CONTROLLER_BUTTON_GUIDE, {" "}),
    {"trigger_is_a_space",
     {tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN)},
     {" "}},
    {"trigger_pressed_a_little", {tilt(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -16000)}, {}},
    {"stick_up", {tilt(ly, -20000), tilt(ly, 0)}, {up}},
    {"stick_down", {tilt(ly, 32767), tilt(ly, 0)}, {down}},
    {"stick_left", {tilt(lx, -32768), tilt(lx, 0)}, {left}},
    {"stick_right_from_half_way", {tilt(lx, 16384), tilt(lx, 0)}, {right}},
    {"stick_short_of_half_way", {tilt(lx, 16000), tilt(ly, -16000), tilt(lx, 0), tilt(ly, 0)}, {}},
    {"stick_eased_back_stays_held", {tilt(lx, 20000), tilt(lx, 13000), tilt(lx, 20000), tilt(lx, 0)}, {right}},
    {"stick_let_go_and_pushed_again", {tilt(lx, 20000), tilt(lx, 12000), tilt(lx, 20000), tilt(lx, 0)}, {right, right}},
    {"stick_across", {tilt(lx, -20000), tilt(lx, 20000), tilt(lx, 0)}, {left, right}},
    {"stick_diagonal", {tilt(lx, 25000), tilt(ly, 25000), tilt(lx, 0), tilt(ly, 0)}, {right, down}},
    {"right_stick_is_nothing",
     {tilt(SDL_CONTROLLER_AXIS_RIGHTX, 32767), tilt(SDL_CONTROLLER_AXIS_RIGHTY, -32768),
      tilt(SDL_CONTROLLER_AXIS_RIGHTX, 0), tilt(SDL_CONTROLLER_AXIS_RIGHTY, 0)},
     {}},
};

class Control : public ::testing::TestWithParam<Case> {};

TEST_P(Control, SendsItsKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  current = &GetParam();
  EXPECT_EXIT(run_window_with(play_case), ::testing::ExitedWithCode(as_expected), "");
}

INSTANTIATE_TEST_SUITE_P(Mapping, Control, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

void expect_next(const std::string& expected, const char* when) {
  const std::string got = next_key(when);
  if (got != expected) end(false, std::string(when) + ": " + shown({got}) + "instead of " + shown({expected}));
}

void expect_quiet(double seconds, const char* when) {
  if (keys::wait_for(seconds)) end(false, std::string(when) + ": " + shown(take_keys()));
}

// Held, a direction sends its key at once, again after the desktop's
// repeat delay (X's 660 ms here) and then 25 times a second; let go, it
// stops.
void play_held_direction() {
  Pad& pad = open_with_pad();
  pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  expect_next(right, "pressed");
  expect_quiet(0.5, "before the repeat delay");
  for (int repeat = 0; repeat < 5; ++repeat) expect_next(right, "held");
  pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  keys::clear();
  expect_quiet(0.3, "let go");
  end(true, "");
}

// The newest direction held repeats; let go, the one held before it goes on.
void play_two_directions() {
  Pad& pad = open_with_pad();
  pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  expect_next(right, "the D-pad pressed");
  pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  expect_next(up, "the stick pushed");
  for (int repeat = 0; repeat < 3; ++repeat) expect_next(up, "both held");
  pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  keys::clear();
  for (int repeat = 0; repeat < 3; ++repeat) expect_next(right, "the D-pad still held");
  pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  keys::clear();
  expect_quiet(0.3, "both let go");
  end(true, "");
}

// Plugged in before the loop runs and while it runs, several at once, any
// of them playing; one unplugged while its direction is held stops
// repeating, and the others play on.
Pad first;
Pad second;
Pad third;

void play_hot_plug() {
  ask(sdl_requests::Kind::open_screen);
  settle();
  first.set_button(SDL_CONTROLLER_BUTTON_A, true);
  expect_next("B", "the pad plugged in before the start");
  second.plug_in();
  settle();
  second.set_button(SDL_CONTROLLER_BUTTON_Y, true);
  expect_next("Y", "the pad plugged in during play");
  first.set_button(SDL_CONTROLLER_BUTTON_A, false);
  first.set_button(SDL_CONTROLLER_BUTTON_A, true);
  expect_next("B", "the first pad again");
  first.set_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  expect_next(down, "held on the first pad");
  first.unplug();
  keys::clear();
  expect_quiet(1.0, "the held pad unplugged");
  second.set_button(SDL_CONTROLLER_BUTTON_START, true);
  expect_next("\x1B", "the pad left");
  second.unplug();
  third.plug_in();
  settle();
  third.set_button(SDL_CONTROLLER_BUTTON_B, true);
  expect_next("N", "a pad plugged in after the others went");
  end(true, "");
}

[[noreturn]] void run_with_pad_from_the_start() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // SDL drops a controller's news while no window has the keyboard, as
  // when the player is in another program; the dummy window never has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) std::_Exit(2);
  sdl_gamepad::start();
  first.plug_in();
  std::thread(play_hot_plug).detach();
  sdl_event_loop::run();
}

TEST(HeldDirection, RepeatsAsAHeldKeyAndStopsWhenLetGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_window_with(play_held_direction), ::testing::ExitedWithCode(as_expected), "");
}

TEST(HeldDirection, TheNewestRepeatsAndTheOlderGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_window_with(play_two_directions), ::testing::ExitedWithCode(as_expected), "");
}

TEST(HotPlug, PadsComeAndGoWhileTheGameRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_with_pad_from_the_start(), ::testing::ExitedWithCode(as_expected), "");
}

}  // namespace
