// The picture as the page draws it: the character screen's 320 x 200
// indices turned into RGBA, only when it has changed.
#pragma once

#include <cstdint>

// Called by the page at an animation frame after a change: the picture as
// 320 x 200 RGBA pixels, rebuilt when it changed since the last call.
extern "C" const std::uint8_t* web_picture_rgba();

// What the last rebuild changed, so the page redraws only that: a count,
// then that many rectangles as x, y, width, height in picture pixels, the
// window's blocks of changed cells (screen/changed_cells.h). A monster
// step changes a few cells of 1,000.
extern "C" const std::int32_t* web_picture_damage();

// Where the page puts the picture in the area it has free, all in device
// pixels: x, y, width, height, the whole factor, and for the 4:3 shape
// (`tall`) the whole factor its rows are first scaled by.
extern "C" const std::int32_t* web_picture_place(int x, int y, int width, int height, int tall);
