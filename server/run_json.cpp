/*
 * Turns a stored run into JSON. The form for the player who just sent it starts from the full one,
 * drops the name and the time, and adds whether it is shown, where to see it and perhaps a reason.
 */
#include "server/run_json.h"

namespace run_json {
namespace {

// A game that scored nothing is kept, but stands on no board.
bool shown(const store::Run& run) { return run.ranked && run.score >= store::Query{}.min_score; }

}  // namespace

nlohmann::json of(const store::Run& run, std::int64_t rank) {
  nlohmann::json out{{"id", run.id},
                     {"name", run.name},
                     {"score", run.score},
                     {"level", run.level},
                     {"food_eaten", run.food_eaten},
                     {"game_seconds", run.game_seconds},
                     {"ended", run.ended},
                     {"board", store::to_text(run.board)},
                     {"submitted", submission::iso_time(run.submitted)}};
  // The key is present either way, with null for a run that is not shown, whatever rank was passed
  // in.
  out["rank"] = shown(run) ? nlohmann::json(rank) : nlohmann::json(nullptr);
  if (run.daily) out["daily"] = *run.daily;
  return out;
}

nlohmann::json of(const submission::Ranked& ranked) {
  const store::Run& run = ranked.run;
  nlohmann::json out = of(run, ranked.rank);
  out.erase("name");
  out.erase("submitted");
  out["ranked"] = shown(run);
  out["url"] = "/runs/" + std::to_string(run.id);
  // The first match wins: the run's own note, then being unranked, then too low a score. A shown
  // run without a note gets no reason.
  if (!run.note.empty()) {
    out["reason"] = run.note;
  } else if (!run.ranked) {
    out["reason"] = "only a player's first daily game of the day is ranked";
  } else if (!shown(run)) {
    out["reason"] = "a game that scored nothing is kept but shown on no board";
  }
  return out;
}

}  // namespace run_json
