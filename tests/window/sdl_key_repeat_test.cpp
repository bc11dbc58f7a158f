// A held direction on a controller repeats as the X server repeats a held
// key: its delay and rate as set on the server, none when repeat is off,
// and X's defaults away from X. Run on a virtual X server of its own, which
// keeps its settings between clients (Xvfb -noreset).
#include "screen/window/sdl_key_repeat.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Last: Xlib's macros (None, Bool) would break the test library's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

constexpr int as_expected = 42;

// In a child, as the game asks: once, with SDL's video up on `driver`.
[[noreturn]] void ask_as_the_game(const char* driver, sdl_key_repeat::Repeat expected) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(2);
  const sdl_key_repeat::Repeat got = sdl_key_repeat::desktop_repeat();
  const bool same =
      got.on == expected.on && got.delay_ms == expected.delay_ms && got.interval_ms == expected.interval_ms;
  std::_Exit(same ? as_expected : 1);
}

class KeyRepeat : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) GTEST_SKIP() << "no X display";
  }
  void TearDown() override {
    if (display_ == nullptr) return;
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 660, 40);
    XAutoRepeatOn(display_);
    XCloseDisplay(display_);
  }
  Display* display_ = nullptr;
};

TEST_F(KeyRepeat, FollowsTheServersDelayAndRate) {
  XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 250, 30);
  XSync(display_, False);
  EXPECT_EXIT(ask_as_the_game("x11", {true, 250, 30}), ::testing::ExitedWithCode(as_expected), "");
}

TEST_F(KeyRepeat, IsOffWhenTheServersIs) {
  XAutoRepeatOff(display_);
  XSync(display_, False);
  EXPECT_EXIT(ask_as_the_game("x11", {false, 660, 40}), ::testing::ExitedWithCode(as_expected), "");
}

TEST_F(KeyRepeat, AwayFromXIsXsDefault) {
  XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 250, 30);
  XSync(display_, False);
  EXPECT_EXIT(ask_as_the_game("dummy", pad_keys::default_repeat), ::testing::ExitedWithCode(as_expected), "");
}

}  // namespace
