// The picture as the page draws it: the character screen's 320 x 200
// indices turned into RGBA, only when it has changed.
#pragma once

#include <cstdint>

namespace web_picture {

// Tells the page whenever the character screen changes.
void start();

}  // namespace web_picture

// Called by the page at an animation frame after a change: the picture as
// 320 x 200 RGBA pixels, rebuilt when it changed since the last call.
extern "C" const std::uint8_t* web_picture_rgba();

// What the last rebuild changed, so the page redraws only that: a count,
// then that many rectangles as x, y, width, height in picture pixels, at
// most one a row of cells. A monster step changes a few cells of 1,000.
extern "C" const std::int32_t* web_picture_damage();
