// The game's frame loop as a headless replay passes over its idle frames
// (session::FrameLoop): the one place below the game that reads its state,
// as the prover and the tools that replay recordings link the game anyway.
#pragma once

#include "screen/recording/session.h"

namespace headless {

session::FrameLoop game_frame_loop();

}  // namespace headless
