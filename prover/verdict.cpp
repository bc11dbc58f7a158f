/*
 * Turns a Verdict into JSON text and back. The outcome decides the shape: a refusal or server
 * failure carries an error and a line, a proven verdict the figures of its game. On reading, the
 * helpers throw when a required field is missing or has the wrong type, and from_json turns that
 * into a server_failed verdict, so its caller gets a Verdict either way.
 */
#include "prover/verdict.h"

#include <nlohmann/json.hpp>

namespace verdict {
namespace {

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::proven:
      return "proven";
    case Outcome::refused:
      return "refused";
    case Outcome::server_failed:
      return "server_failed";
  }
  return "server_failed";
}

// Compares against outcome_name, so writing and reading share one spelling; an outcome left out of
// this list could be written but not read back.
std::optional<Outcome> outcome_named(const std::string& name) {
  for (const Outcome outcome : {Outcome::proven, Outcome::refused, Outcome::server_failed}) {
    if (name == outcome_name(outcome)) return outcome;
  }
  return std::nullopt;
}

// Three numbers in braces become a JSON array, and moment_from reads them by index, so both must
// keep this order.
nlohmann::json moment_json(const Moment& moment) { return {moment.score, moment.lives, moment.seconds}; }

Moment moment_from(const nlohmann::json& in) {
  return Moment{in.at(0).get<std::int64_t>(), in.at(1).get<std::int64_t>(), in.at(2).get<double>()};
}

nlohmann::json marks_json(const std::vector<Mark>& marks) {
  // Starting from an explicit array makes an empty list come out as [] rather than null.
  nlohmann::json out = nlohmann::json::array();
  for (const Mark& mark : marks) {
    out.push_back({{"level", mark.level},
                   {"start", moment_json(mark.start)},
                   {"end", moment_json(mark.end)},
                   {"ended", mark.ended}});
  }
  return out;
}

std::vector<Mark> marks_from(const nlohmann::json& in) {
  std::vector<Mark> marks;
  for (const nlohmann::json& mark : in) {
    marks.push_back(Mark{mark.at("level").get<std::int64_t>(), moment_from(mark.at("start")),
                         moment_from(mark.at("end")), mark.at("ended").get<std::string>()});
  }
  return marks;
}

Verdict proven_from(const nlohmann::json& in) {
  Verdict verdict;
  verdict.outcome = Outcome::proven;
  verdict.proven = true;
  verdict.score = in.at("score").get<std::int64_t>();
  verdict.level = in.at("level").get<std::int64_t>();
  verdict.food_eaten = in.at("food_eaten").get<std::int64_t>();
  verdict.game_seconds = in.at("game_seconds").get<double>();
  verdict.ended = in.at("ended").get<std::string>();
  verdict.games = in.value("games", 1);
  // operator[] on a const object needs the key to exist, hence contains() before each optional
  // field.
  if (in.contains("daily")) verdict.daily = in["daily"].get<std::int64_t>();
  verdict.command = in.at("command").get<std::string>();
  verdict.identity = in.at("identity").get<std::string>();
  if (in.contains("marks")) verdict.marks = marks_from(in["marks"]);
  if (in.contains("clock")) verdict.clock = in["clock"].get<std::vector<std::pair<int, std::int64_t>>>();
  // A 256-bit hash is 32 bytes, so 64 hex digits. The throw ends in from_json's catch, as a
  // missing field does.
  if (verdict.game_seconds < 0 || verdict.identity.size() != 64) throw std::invalid_argument("not a verdict");
  return verdict;
}

}  // namespace

// A fresh Verdict is already refused and not proven, so the reason and the line are all there is
// to set.
Verdict refused(std::string why, int line) {
  Verdict verdict;
  verdict.error = std::move(why);
  verdict.line = line;
  return verdict;
}

Verdict server_failed(std::string why) {
  Verdict verdict = refused(std::move(why));
  verdict.outcome = Outcome::server_failed;
  return verdict;
}

std::string marks_text(const std::vector<Mark>& marks) { return marks_json(marks).dump(); }

std::string to_json(const Verdict& verdict) {
  nlohmann::json out;
  out["outcome"] = outcome_name(verdict.outcome);
  if (verdict.outcome != Outcome::proven) {
    out["error"] = verdict.error;
    out["line"] = verdict.line;
  } else {
    out["score"] = verdict.score;
    out["level"] = verdict.level;
    out["food_eaten"] = verdict.food_eaten;
    out["game_seconds"] = verdict.game_seconds;
    out["ended"] = verdict.ended;
    out["games"] = verdict.games;
    if (verdict.daily) out["daily"] = *verdict.daily;
    out["command"] = verdict.command;
    out["identity"] = verdict.identity;
    out["marks"] = marks_json(verdict.marks);
    if (!verdict.clock.empty()) out["clock"] = verdict.clock;
  }
  // Indent -1 keeps the JSON on one line. The replace handler writes U+FFFD for invalid UTF-8,
  // where the default one would throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Verdict from_json(const std::string& line) {
  // With exceptions off, malformed text gives a discarded value, which the is_object() test below
  // turns away.
  const nlohmann::json in = nlohmann::json::parse(line, nullptr, false);
  const std::optional<Outcome> outcome = in.is_object() && in.contains("outcome") && in["outcome"].is_string()
                                             ? outcome_named(in["outcome"])
                                             : std::nullopt;
  if (!outcome) return server_failed("the prover's answer was not a verdict");
  try {
    if (*outcome == Outcome::proven) return proven_from(in);
    Verdict verdict = refused(in.at("error").get<std::string>(), in.value("line", 0));
    // refused() set its own outcome, so a server failure that was read gets its own back here.
    verdict.outcome = *outcome;
    return verdict;
  } catch (const std::exception&) {
    return server_failed("the prover's answer was not a verdict");
  }
}

}  // namespace verdict
