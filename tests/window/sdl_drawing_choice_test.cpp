// Where the window draws through a renderer (GL) and where into its own
// surface: GL only where it would run on a GPU, or where the player names a
// renderer.
#include "screen/window/sdl_drawing_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using sdl_drawing_choice::Drawing;
using sdl_drawing_choice::Facts;

struct ChoiceCase {
  const char* name;
  Facts facts;
  Drawing drawing;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, UsesGlOnlyWhereAGpuWouldRunIt) {
  EXPECT_EQ(sdl_drawing_choice::choose(GetParam().facts), GetParam().drawing);
}

// Facts: renderer named, X11, software forced, server passes GL to a GPU, GPU device.
INSTANTIATE_TEST_SUITE_P(
    Desktops, Choice,
    ::testing::Values(
        ChoiceCase{"x_with_a_gpu", {false, true, false, true, true}, Drawing::renderer},
        ChoiceCase{"virtual_x_server", {false, true, false, false, false}, Drawing::window_surface},
        ChoiceCase{"virtual_x_server_on_a_gpu_machine", {false, true, false, false, true}, Drawing::window_surface},
        ChoiceCase{"no_gpu_device", {false, true, false, true, false}, Drawing::window_surface},
        ChoiceCase{"software_forced", {false, true, true, true, true}, Drawing::window_surface},
        ChoiceCase{"renderer_named", {true, true, false, false, false}, Drawing::renderer},
        ChoiceCase{"not_x11", {false, false, false, false, false}, Drawing::renderer}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
