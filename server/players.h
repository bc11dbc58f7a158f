// Taking a name for the board, as one coroutine with a typed outcome, for
// the API and the board's form alike. The key (a token) is shown once; the
// store keeps only its hash.
#pragma once

#include <string>
#include <variant>

#include "server/submission.h"

namespace players {

struct Taken {
  std::string name;  // as kept: normalised
  std::string token;
};
struct BadName {
  std::string why;
};
struct NameTaken {};

using Outcome = std::variant<Taken, BadName, NameTaken, submission::TooMany, submission::Failed>;

threads::awaitable<Outcome> take(App& app, const std::string& client, const std::string& name, std::string_view route);

}  // namespace players
