// Where every front end puts the picture: the largest whole multiple that
// fits, centred on black, in square pixels or the old monitors' 4:3 shape.
#include "screen/picture.h"

#include <gtest/gtest.h>

namespace {

using picture::Shape;

struct PlacementCase {
  int output_width;
  int output_height;
  Shape shape;
  picture::Rect target;
  int upscale_y;
};

TEST(Placement, CentresTheLargestWholeMultipleOnBlack) {
  const PlacementCase cases[] = {
      {960, 600, Shape::square, {0, 0, 960, 600}, 3},
      {1280, 1024, Shape::square, {0, 112, 1280, 800}, 4},
      {1000, 700, Shape::square, {20, 50, 960, 600}, 3},
      {700, 500, Shape::square, {30, 50, 640, 400}, 2},
      {3840, 2160, Shape::square, {320, 80, 3200, 2000}, 10},  // a high-density output
      {960, 600, Shape::four_by_three, {160, 60, 640, 480}, 3},
      {1280, 1024, Shape::four_by_three, {0, 32, 1280, 960}, 5},
      {320, 240, Shape::four_by_three, {0, 0, 320, 240}, 2},
  };
  for (const PlacementCase& c : cases) {
    const picture::Placement placement = picture::place({0, 0, c.output_width, c.output_height}, c.shape);
    const picture::Rect& target = placement.target;
    SCOPED_TRACE(testing::Message() << c.output_width << " x " << c.output_height);
    EXPECT_EQ(target.x, c.target.x);
    EXPECT_EQ(target.y, c.target.y);
    EXPECT_EQ(target.width, c.target.width);
    EXPECT_EQ(target.height, c.target.height);
    EXPECT_EQ(placement.upscale_x * 320, target.width);
    EXPECT_EQ(placement.upscale_y, c.upscale_y);
  }
}

TEST(Placement, TheFourByThreeShapeIsOneFifthTaller) {
  for (int width = 320; width <= 2000; width += 37) {
    for (int height = 240; height <= 1500; height += 41) {
      const picture::Rect target = picture::place({0, 0, width, height}, Shape::four_by_three).target;
      EXPECT_EQ(target.height * 4, target.width * 3) << width << " x " << height;
    }
  }
}

// The sharp step scales by whole factors to at least the final size, so the
// smooth step only shrinks, and never by a whole row or more.
TEST(Placement, TheSharpStepIsTheFirstWholeMultipleAtLeastAsLarge) {
  for (int height = 240; height <= 2400; height += 7) {
    const picture::Placement placement = picture::place({0, 0, 4000, height}, Shape::four_by_three);
    EXPECT_GE(placement.upscale_y * 200, placement.target.height) << height;
    EXPECT_LT((placement.upscale_y - 1) * 200, placement.target.height) << height;
  }
}

TEST(Placement, AnOutputSmallerThanThePictureStillShowsItWhole) {
  const picture::Rect target = picture::place({0, 0, 200, 100}, Shape::square).target;
  EXPECT_EQ(target.width, 320);
  EXPECT_EQ(target.height, 200);
}

}  // namespace
