// The server's answers put in words for the player.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace verdict_words {

// A field of an answer as text, whatever JSON it is; "?" when missing.
std::string field(const nlohmann::json& object, const char* name);

// "rank 3", or why the game is not ranked: never "rank null".
std::string rank(const nlohmann::json& verdict);

// A verdict from the server at `url`: the board, the rank, or why the game
// went on the recorded board or is not ranked.
std::string say(const std::string& url, const nlohmann::json& verdict);

// The verdict on the last screen: short lines, each at most 38 characters
// but the address, which is as long as it is.
std::vector<std::string> screen(const std::string& url, const nlohmann::json& verdict);

// No verdict came: `words` said on the last screen, cut into lines.
std::vector<std::string> unranked_screen(const std::string& words);

// Text cut at blanks into lines of at most `width` characters (a word
// longer than that goes on a line of its own, cut).
std::vector<std::string> wrapped(const std::string& text, std::size_t width);

}  // namespace verdict_words
