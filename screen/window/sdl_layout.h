// Where the 320 x 200 picture goes: the window's first size, and the place
// of the picture on the renderer's output, always a whole multiple of the
// picture centred on black.
#pragma once

namespace sdl_layout {

// Square pixels, or the shape of the old monitors: 320 x 200 shown as 4:3,
// each pixel 1.2 times as tall as wide.
enum class Shape { square, four_by_three };

struct Rect {
  int x;
  int y;
  int width;
  int height;
};

struct Placement {
  Rect target;  // on the output, in its pixels
  // The 4:3 shape is drawn sharp: the picture is first scaled by these whole
  // factors, then smoothly to the target.
  int upscale_x;
  int upscale_y;
};

// The whole multiple of the picture a new window opens at on a desktop
// area of this size, with room left for the window's borders.
int window_factor(int usable_width, int usable_height);

Placement place(int output_width, int output_height, Shape shape);

}  // namespace sdl_layout
