// Windows' video is never X11, so the window always draws through SDL's
// renderer (Direct3D) and this is never asked.
#include "screen/window/sdl_gpu_device.h"

namespace sdl_gpu_device {

bool can_open() { return true; }

}  // namespace sdl_gpu_device
