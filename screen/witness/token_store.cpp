/*
 * Keeps players' tokens in one JSON file per server, an object holding the server's "url" and a
 * "players" object from name to token. Looking up a token reads the file afresh each time, with
 * nothing cached in memory. Both changes, keeping and forgetting, go through rewrite, which loads
 * the whole file, alters the players and puts a complete new file in its place.
 */
#include "screen/witness/token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace token_store {
namespace {

// A file that is missing, is not JSON or holds something other than an object reads as an empty
// object. Parsing without exceptions gives a discarded value on bad text, which is_object refuses.
nlohmann::json read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return nlohmann::json::object();
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json kept = nlohmann::json::parse(text.str(), nullptr, false);
  return kept.is_object() ? kept : nlohmann::json::object();
}

// Each folder of the path, made for the player alone where missing.
bool make_folders(const std::string& path) {
  // Starting at 1 skips the leading slash, which would otherwise ask for a folder with an empty
  // name. For /a/b it makes /a at 2 and /a/b at 4, the path's end.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool write_all(int file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since trying again without progress could loop for ever.
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value is passed over, so the folder does not depend on where the program
  // was started.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/gulpquest";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.config/gulpquest";
}

std::string file_for(const std::string& url) {
  // http://HOST:PORT as a file name: the letters, digits, dots and dashes
  // kept, anything else a dash.
  std::string name = url.substr(url.find("//") + 2);
  for (char& c : name) {
    const bool kept =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!kept) c = '_';
  }
  return folder() + "/tokens-" + name + ".json";
}

// Each level's type is checked before it is read, so a file edited by hand gives "" instead of an
// exception.
std::string find(const std::string& url, const std::string& player) {
  const nlohmann::json kept = read_file(file_for(url));
  const auto players = kept.find("players");
  if (players == kept.end() || !players->is_object()) return "";
  const auto token = players->find(player);
  return token != players->end() && token->is_string() ? token->get<std::string>() : "";
}

namespace {

// The server's file, as `change` leaves it.
std::string rewrite(const std::string& url,
                    void (*change)(nlohmann::json& players, const std::string& player, const std::string& token),
                    const std::string& player, const std::string& token) {
  const std::string path = file_for(url);
  if (!make_folders(folder())) return folder() + ": " + std::strerror(errno);
  nlohmann::json kept = read_file(path);
  kept["url"] = url;
  // Indexing a missing key creates a null, so this covers both a new file and a "players" of the
  // wrong type.
  if (!kept["players"].is_object()) kept["players"] = nlohmann::json::object();
  change(kept["players"], player, token);
  // Written beside it and renamed over it: a crash leaves the old file or the new.
  const std::string written = path + ".new";
  const int file = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return written + ": " + std::strerror(errno);
  // The mode given to open counts only when it creates the file, so one left from an earlier run
  // is narrowed here, before any token is written. The fsync comes before the rename so that the
  // new name does not reach the disk ahead of its contents.
  const bool ok = fchmod(file, 0600) == 0 && write_all(file, kept.dump(2) + "\n") && fsync(file) == 0;
  // Put into words before close, which may change errno.
  const std::string why = ok ? "" : written + ": " + std::strerror(errno);
  close(file);
  if (!ok || std::rename(written.c_str(), path.c_str()) != 0) {
    unlink(written.c_str());
    return ok ? path + ": " + std::strerror(errno) : why;
  }
  return "";
}

}  // namespace

std::string keep(const std::string& url, const std::string& player, const std::string& token) {
  return rewrite(
      url, [](nlohmann::json& players, const std::string& name, const std::string& key) { players[name] = key; },
      player, token);
}

// Forgetting a name that is not there succeeds, and the file is still rewritten.
std::string forget(const std::string& url, const std::string& player) {
  return rewrite(
      url, [](nlohmann::json& players, const std::string& name, const std::string&) { players.erase(name); }, player,
      "");
}

}  // namespace token_store
