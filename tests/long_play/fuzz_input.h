// Raw bytes as one program's script, for the fuzzer: the clock start (and
// so the game's seed), a level to warp to, the clock's step, then pairs of a
// pause and a key. Every byte string reads as some script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/long_play/script.h"

namespace long_play {

Program program_from_bytes(const std::uint8_t* data, std::size_t size);

}  // namespace long_play
