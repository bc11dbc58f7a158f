// A recording on its way to the board: the player's token, the submit
// rate, a prover, the verdict, the store. Used by the API, the board's
// form and witnessed play alike.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "server/store/store.h"
#include "server/verifier/verdict.h"

struct App;

namespace submission {

struct Answer {
  int status = 500;
  nlohmann::json body;
  int retry_after = 0;  // seconds, for 429 and 503
};

// How the board of a proven run is decided (witnessed play judges the
// pace); by default the recorded board. Runs on a prover's thread.
using Judge = std::function<void(const verdict::Verdict& verdict, store::NewRun& run)>;

// On the I/O thread; `done` comes back on the I/O thread.
void recording(App& app, const std::string& address, const std::string& token, std::string text,
               std::function<void(Answer)> done, Judge judge = nullptr, bool with_clock = false);

// Whose a token is, asked off the I/O thread: the player, none, or the
// store could not say.
struct Whose {
  std::optional<store::Player> player;
  bool store_failed = false;
};
void player(App& app, const std::string& token, std::function<void(Whose)> done);
Answer store_unavailable();

nlohmann::json run_json(const store::Run& run, std::int64_t rank);
std::string iso_time(std::int64_t unix_ms);

}  // namespace submission
