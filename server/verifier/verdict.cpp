/*
 * Turns a verdict into one line of JSON and back, for the pipe between prover and server. Both
 * directions branch on "proven": a refusal carries only its reason and line, a proof carries the
 * game's figures. Reading does not throw on malformed input but turns it into a refusal.
 */
#include "server/verifier/verdict.h"

#include <nlohmann/json.hpp>

namespace verdict {

std::string to_json(const Verdict& verdict) {
  nlohmann::json out;
  out["proven"] = verdict.proven;
  if (!verdict.proven) {
    out["error"] = verdict.error;
    out["line"] = verdict.line;
    return out.dump();
  }
  out["score"] = verdict.score;
  out["level"] = verdict.level;
  out["food_eaten"] = verdict.food_eaten;
  out["game_seconds"] = verdict.game_seconds;
  out["ended"] = verdict.ended;
  out["games"] = verdict.games;
  // Daily and clock are left out when there is nothing to tell, and from_json tests for each key
  // before reading it.
  if (verdict.daily) out["daily"] = *verdict.daily;
  if (!verdict.clock.empty()) out["clock"] = verdict.clock;
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Verdict from_json(const std::string& line) {
  Verdict verdict;
  // With exceptions off, text that does not parse, even an empty line, gives a discarded value,
  // which fails the is_object test below.
  const nlohmann::json in = nlohmann::json::parse(line, nullptr, false);
  if (!in.is_object() || !in.contains("proven") || !in["proven"].is_boolean()) {
    verdict.error = "the replay could not be finished";
    return verdict;
  }
  try {
    verdict.proven = in["proven"].get<bool>();
    if (!verdict.proven) {
      verdict.error = in.value("error", std::string("the replay was refused"));
      verdict.line = in.value("line", 0);
      return verdict;
    }
    verdict.score = in.at("score").get<std::int64_t>();
    verdict.level = in.at("level").get<std::int64_t>();
    verdict.food_eaten = in.at("food_eaten").get<std::int64_t>();
    verdict.game_seconds = in.at("game_seconds").get<double>();
    verdict.ended = in.at("ended").get<std::string>();
    verdict.games = in.value("games", 1);
    if (in.contains("daily")) verdict.daily = in["daily"].get<std::int64_t>();
    if (in.contains("clock")) verdict.clock = in["clock"].get<std::vector<std::pair<int, std::int64_t>>>();
  } catch (const nlohmann::json::exception&) {
    // Proven may be true already when a later field is missing or of the wrong type, so the
    // half-filled verdict is replaced whole.
    verdict = Verdict{};
    verdict.error = "the replay could not be finished";
  }
  return verdict;
}

}  // namespace verdict
