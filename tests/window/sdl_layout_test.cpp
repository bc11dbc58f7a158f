// The size a new window opens at: the largest whole multiple of the picture
// that fits the desktop beside the window's borders.
#include "screen/window/sdl_layout.h"

#include <gtest/gtest.h>

namespace {

struct WindowCase {
  int usable_width;
  int usable_height;
  int factor;
};

TEST(WindowSize, OpensAtTheLargestMultipleThatFitsBesideTheBorders) {
  const WindowCase cases[] = {
      {1920, 1050, 4},  // 1280 x 800
      {1366, 740, 3},   // 960 x 600
      {1280, 1024, 3},  // 960 x 600; 4 x would be 1280 wide, no room for borders
      {2560, 1400, 6},  // 1920 x 1200
      {640, 400, 1},    // exactly 2 x leaves no room for borders
      {300, 180, 1},    // never smaller than the picture
  };
  for (const WindowCase& c : cases) {
    EXPECT_EQ(sdl_layout::window_factor(c.usable_width, c.usable_height), c.factor)
        << c.usable_width << " x " << c.usable_height;
  }
}

}  // namespace
