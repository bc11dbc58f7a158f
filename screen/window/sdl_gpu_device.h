// Whether the player may use a GPU: one of its device nodes opens for
// reading and writing (Linux: /dev/dri/renderD* for Mesa, /dev/nvidiactl
// for NVIDIA's driver). Asked only on X11; on Windows there is nothing to ask.
#pragma once

namespace sdl_gpu_device {

bool can_open();

}  // namespace sdl_gpu_device
