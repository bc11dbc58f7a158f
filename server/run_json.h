// A run as the API and witnessed play show it: its figures, its board and
// its rank, or why it has none.
#pragma once

#include <nlohmann/json.hpp>

#include "server/submission.h"

namespace run_json {

// Every figure of a run, with its name and when it was sent.
nlohmann::json of(const store::Run& run, std::int64_t rank);
// What a player is told of their run just ranked: whether it stands on a
// board, and why not, and where to see it.
nlohmann::json of(const submission::Ranked& ranked);

}  // namespace run_json
