// The tokens the servers gave: one file for each server, in the player's
// configuration folder, readable by the player alone.
#pragma once

#include <string>

namespace token_store {

// $XDG_CONFIG_HOME/gulpquest, or ~/.config/gulpquest.
std::string folder();

// The file that holds the tokens `url` gave.
std::string file_for(const std::string& url);

// The token `player` has at `url`; "" when none is kept.
std::string find(const std::string& url, const std::string& player);

// Keeps it, mode 0600, beside the server's others; "" or why it could not.
std::string keep(const std::string& url, const std::string& player, const std::string& token);

// Forgets `player`'s: only for a key the server says it never gave.
std::string forget(const std::string& url, const std::string& player);

}  // namespace token_store
