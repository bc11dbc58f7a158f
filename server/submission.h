// A recording on its way to the board, as one coroutine: whose it is, the
// client's allowances, a prover's verdict, the store; and what came of it,
// as a typed outcome. The API, the board's form and witnessed play each
// turn the outcome into their own answer, in one place each.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "prover/verdict.h"
#include "server/failure.h"
#include "server/store/store.h"
#include "server/threads.h"

struct App;

namespace submission {

struct Ranked {
  store::Run run;  // run.ranked is false for a later daily try; run.note says why a board was chosen
  std::int64_t rank = 0;
};
struct Refused {
  std::string error;
  int line = 0;
};
struct Duplicate {
  std::int64_t id = 0;
};
struct NoToken {};
struct UnknownToken {};
struct TooMany {
  int retry_after = 1;
};
// The server's failure, never the player's: busy, a prover or the store.
struct Failed {
  failure::Kind kind;
};

using Outcome = std::variant<Ranked, Refused, Duplicate, NoToken, UnknownToken, TooMany, Failed>;

// Witnessed play decides the board of a proven run from its verdict.
using BoardRule = std::function<void(const verdict::Verdict& verdict, store::NewRun& run)>;

struct Recording {
  std::string client;                            // the address book's key
  std::variant<std::string, store::Player> who;  // a key to look up, or the player already known
  std::string text;
  BoardRule board_rule;  // none: the recorded board
  bool with_clock = false;
  std::string route = "POST /api/v1/runs";  // for the log
};

threads::awaitable<Outcome> submit(App& app, Recording recording);

// The routes that submit refuse a client out of allowance before they read
// its body: the seconds it must wait, 0 to go on.
int wait_to_submit(App& app, const std::string& client);

// Whose a key is: the player, NoToken, UnknownToken, or Failed.
using Whose = std::variant<store::Player, NoToken, UnknownToken, Failed>;
threads::awaitable<Whose> player(App& app, const std::string& token, std::string_view route);

// A daily game counts as one only on its own day (UTC), with a few
// minutes' grace either side of midnight.
bool daily_of_today(std::int64_t day, std::int64_t now_ms);

std::string iso_time(std::int64_t unix_ms);

}  // namespace submission
