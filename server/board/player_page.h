// /players/NAME: a player's page, rendered by the server: their best run on
// each board with its place, their runs newest first and their daily
// results by day, each in pages, each run with a Watch link.
#pragma once

#include <string>

#include "server/board/board_read.h"

namespace player_page {

std::string render(const board_read::PlayerRead& read, const board_read::PlayerAsk& ask);

// The address of a player's page at those offsets.
std::string address(const std::string& name, std::int64_t offset, std::int64_t daily_offset);

}  // namespace player_page
