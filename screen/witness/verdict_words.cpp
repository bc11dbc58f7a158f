/*
 * Builds the sentence for a verdict from whatever fields it has; a missing one shows as a question
 * mark instead of throwing.
 */
#include "screen/witness/verdict_words.h"

namespace verdict_words {

// A field of the server's answer as text, whatever JSON it is.
std::string field(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return "?";
  // dump() would leave quotes round a string; a number 12 comes out as 12.
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string say(const std::string& url, const nlohmann::json& verdict) {
  const std::string score = field(verdict, "score");
  const std::string rank = field(verdict, "rank");
  // Any other board, or none at all, gets the recorded wording.
  if (field(verdict, "board") == "witnessed") {
    return url + " witnessed the game: score " + score + " on level " + field(verdict, "level") + ", rank " + rank +
           " on the witnessed board";
  }
  return url + " put the game on the recorded board, not the witnessed one: " + field(verdict, "reason") + " (score " +
         score + ", rank " + rank + ")";
}

}  // namespace verdict_words
