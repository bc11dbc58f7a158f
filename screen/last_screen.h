// The desktop's last screen of a witnessed game: the verdict, drawn on the
// cells once the game and its recording have ended (so no check line of
// the recording ever holds it), in the game's own font and palette.
#pragma once

#include <string>
#include <vector>

#include "screen/front_end.h"

namespace last_screen {

// Paints the lines, each centred, on a cleared screen, and shows it.
void show(const std::vector<std::string>& lines, const FrontEnd& own);

// Shows them with a line that asks for a key, until a key comes or a few
// seconds pass.
void hold(std::vector<std::string> lines, const FrontEnd& own);

}  // namespace last_screen
