#include "screen/witness/verdict_words.h"

namespace verdict_words {
namespace {

constexpr std::size_t line_width = 38;

// A missing "ranked" counts as true, leaving the rank to decide: {"rank": 3} is ranked, while
// {"rank": null} and {"ranked": false, "rank": 3} are not.
bool ranked(const nlohmann::json& verdict) {
  const auto rank = verdict.find("rank");
  return verdict.value("ranked", true) == true && rank != verdict.end() && rank->is_number();
}

std::string reason(const nlohmann::json& verdict) {
  const auto found = verdict.find("reason");
  if (found != verdict.end() && found->is_string() && !found->get<std::string>().empty()) {
    return found->get<std::string>();
  }
  return "the server gave no reason";
}

// The run's own page on the board: the server's address and the verdict's
// "url" (a path), when it gave one.
std::string address(const std::string& url, const nlohmann::json& verdict) {
  // The empty string tells the callers to leave out the pointer to the page altogether.
  const auto path = verdict.find("url");
  if (path == verdict.end() || !path->is_string()) return "";
  return url + path->get<std::string>();
}

}  // namespace

// A field of the server's answer as text, whatever JSON it is.
std::string field(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return "?";
  // Strings are taken as they are because dump would put quotes round them; a number 3 becomes "3"
  // and a null "null", which is why rank asks ranked first.
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string rank(const nlohmann::json& verdict) {
  return ranked(verdict) ? "rank " + field(verdict, "rank") : "not ranked: " + reason(verdict);
}

std::string say(const std::string& url, const nlohmann::json& verdict) {
  const std::string score = field(verdict, "score");
  const std::string there = address(url, verdict);
  const std::string see = there.empty() ? "" : "; see " + there;
  const std::string board = field(verdict, "board");
  if (!ranked(verdict)) {
    return url + " did not rank the game (score " + score + ", on the " + board + " board): " + reason(verdict) + see;
  }
  if (board == "witnessed") {
    return url + " witnessed the game: score " + score + " on level " + field(verdict, "level") + ", " + rank(verdict) +
           " on the witnessed board" + see;
  }
  // The game has a rank here, so the reason tells why it was not witnessed, not why it went
  // unranked.
  return url + " put the game on the recorded board, not the witnessed one: " + reason(verdict) + " (score " + score +
         ", " + rank(verdict) + ")" + see;
}

std::vector<std::string> screen(const std::string& url, const nlohmann::json& verdict) {
  const std::string board = field(verdict, "board");
  std::vector<std::string> lines;
  lines.push_back(board == "witnessed" ? "WITNESSED" : "NOT WITNESSED");
  lines.push_back("");
  lines.push_back("Score " + field(verdict, "score") + " on level " + field(verdict, "level"));
  if (ranked(verdict)) {
    lines.push_back("Rank " + field(verdict, "rank") + " on the " + board + " board");
  } else {
    lines.push_back("Not ranked (the " + board + " board):");
  }
  // A ranked game off the witnessed board still needs its reason, under the rank line.
  if (!ranked(verdict) || board != "witnessed") {
    for (std::string& line : wrapped(reason(verdict), line_width)) lines.push_back(std::move(line));
  }
  const std::string there = address(url, verdict);
  if (!there.empty()) {
    lines.push_back("");
    lines.push_back("See it at");
    lines.push_back(there);
  }
  return lines;
}

std::vector<std::string> unranked_screen(const std::string& words) {
  std::vector<std::string> lines = {"NOT WITNESSED", ""};
  for (std::string& line : wrapped(words, line_width)) lines.push_back(std::move(line));
  return lines;
}

// Fills each line with as many words as fit: at width 10, "the server said no" gives "the server"
// (3 + 1 + 6 = 10) and "said no". Runs of blanks count as one, and empty text gives no lines. The
// width must be at least 1, or cutting a word would never shorten it.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, ""));
    // A word this long has already pushed out any line before it, so its pieces keep their order.
    // At width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" starts a line that later words
    // may join.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace verdict_words
