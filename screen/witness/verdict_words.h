// The server's answers put in words for the player.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace verdict_words {

// A field of an answer as text, whatever JSON it is; "?" when missing.
std::string field(const nlohmann::json& object, const char* name);

// A verdict from the server at `url`: the board, the rank, or why the game
// went on the recorded board.
std::string say(const std::string& url, const nlohmann::json& verdict);

}  // namespace verdict_words
