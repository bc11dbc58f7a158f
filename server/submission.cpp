/*
 * Carries a sent recording through checks ordered from cheap to costly, and the first that fails
 * decides the Outcome. submit settles the key, the client's allowance and the player, then looks
 * the text's hash up among the remembered answers. Only a text unknown there reaches prove, which
 * waits for a verdict, turns it into a row through new_run and has keep write it on a store
 * thread. The answers prove remembers under that hash are the ones submit finds next time.
 */
#include "server/submission.h"

#include <ctime>

#include "server/app.h"
#include "server/clock.h"
#include "server/tokens.h"

namespace submission {
namespace {

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t grace_ms = 5 * 60'000;

// Proving time is charged to this key as well as to the client's, so a player's use adds up across
// clients.
std::string player_key(std::int64_t id) { return "player " + std::to_string(id); }

store::NewRun new_run(const store::Player& player, const std::string& text, const verdict::Verdict& verdict,
                      std::int64_t now) {
  // Filled by position, so the values must stay in the order of NewRun's fields.
  store::NewRun run{player.id,
                    store::Board::recorded,
                    tokens::hash(text),
                    text,
                    verdict.score,
                    verdict.level,
                    verdict.food_eaten,
                    verdict.game_seconds,
                    verdict.ended,
                    verdict.daily,
                    "",
                    verdict.identity,
                    verdict::marks_text(verdict.marks)};
  // A late daily game is still stored, but no longer as a daily. This happens before any
  // board_rule sees the run.
  if (run.daily && !daily_of_today(*run.daily, now)) run.daily.reset();
  return run;
}

struct Kept {
  store::AddResult added;
  std::optional<store::Run> run;
  std::int64_t rank = 0;
};

// On a store thread: the run, and as it now stands.
Kept keep(store::Store& store, const store::NewRun& run, std::int64_t now) {
  Kept kept{store.add_run(run, now), std::nullopt, 0};
  // A duplicate goes back with no run and rank 0; the caller needs only its id.
  if (kept.added.outcome == store::Added::duplicate) return kept;
  kept.run = store.run(kept.added.id);
  if (kept.run) kept.rank = store.rank(*kept.run);
  return kept;
}

// The proof itself: the provers' allowance, the replay, the verdict kept.
threads::awaitable<Outcome> prove(App& app, Recording& recording, const store::Player& player) {
  const std::string client_key = recording.client;
  const std::string players_key = player_key(player.id);
  // The longer of the two waits counts, and 0 from both lets the proof start.
  if (const int wait = std::max(app.addresses->may_prove(client_key), app.addresses->may_prove(players_key))) {
    co_return TooMany{wait};
  }
  const std::string hash = tokens::hash(recording.text);
  Provers::Proof proof = co_await app.provers.prove(recording.text, recording.with_clock);
  app.addresses->spent_proving(client_key, proof.ms);
  app.addresses->spent_proving(players_key, proof.ms);
  if (!proof.verdict) co_return Failed{failure::Kind::busy};
  const verdict::Verdict& verdict = *proof.verdict;
  // Must come before the proven test: a failure of the server's own must not be remembered as a
  // refusal of this recording.
  if (verdict.outcome == verdict::Outcome::server_failed) {
    failure::log(failure::Kind::prover_failed, recording.route, verdict.error);
    co_return Failed{failure::Kind::prover_failed};
  }
  if (!verdict.proven) {
    app.refused->remember(hash, {verdict.error, verdict.line});
    co_return Refused{verdict.error, verdict.line};
  }
  const std::int64_t now = server_clock::now_ms();
  store::NewRun run = new_run(player, recording.text, verdict, now);
  if (recording.board_rule) recording.board_rule(verdict, run);
  Kept kept;
  try {
    // Holds copies of run and now, since it runs on another thread.
    auto add = [run, now](store::Store& store) { return keep(store, run, now); };
    kept = co_await app.store.run(std::move(add));
  } catch (const std::exception& fault) {
    failure::log(failure::Kind::store_unavailable, recording.route, fault.what());
    co_return Failed{failure::Kind::store_unavailable};
  }
  // Remembered for new and duplicate runs alike, and before the read-back check: if that fails,
  // the run is stored all the same.
  app.kept->remember(hash, kept.added.id);
  if (kept.added.outcome == store::Added::duplicate) co_return Duplicate{kept.added.id};
  if (!kept.run) {
    failure::log(failure::Kind::store_unavailable, recording.route, "a kept run could not be read back");
    co_return Failed{failure::Kind::store_unavailable};
  }
  co_return Ranked{*kept.run, kept.rank};
}

}  // namespace

bool daily_of_today(std::int64_t day, std::int64_t now_ms) {
  // Three minutes past midnight on day 20000, the first side gives 19999 and the second 20000, so
  // both days pass. At noon both give 20000.
  return day == (now_ms - grace_ms) / day_ms || day == (now_ms + grace_ms) / day_ms;
}

std::string iso_time(std::int64_t unix_ms) {
  // Whole seconds only: 1500 ms becomes 1970-01-01T00:00:01Z.
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

threads::awaitable<Whose> player(App& app, const std::string& token, std::string_view route) {
  if (token.empty()) co_return NoToken{};
  try {
    auto find = [hash = tokens::hash(token)](store::Store& store) { return store.player_by_token(hash); };
    std::optional<store::Player> found = co_await app.store.run(std::move(find));
    if (!found) co_return UnknownToken{};
    co_return *found;
  } catch (const std::exception& fault) {
    failure::log(failure::Kind::store_unavailable, route, fault.what());
    co_return Failed{failure::Kind::store_unavailable};
  }
}

int wait_to_submit(App& app, const std::string& client) { return app.addresses->submit_wait(client); }

threads::awaitable<Outcome> submit(App& app, Recording recording) {
  if (const auto* token = std::get_if<std::string>(&recording.who); token && token->empty()) co_return NoToken{};
  if (const int wait = app.addresses->submit(recording.client)) co_return TooMany{wait};
  store::Player player;
  if (const auto* known = std::get_if<store::Player>(&recording.who)) {
    player = *known;
  } else {
    // Qualified because the local variable player hides the function.
    Whose whose = co_await submission::player(app, std::get<std::string>(recording.who), recording.route);
    if (std::holds_alternative<NoToken>(whose)) co_return NoToken{};
    if (std::holds_alternative<UnknownToken>(whose)) co_return UnknownToken{};
    if (const auto* failed = std::get_if<Failed>(&whose)) co_return *failed;
    player = std::get<store::Player>(whose);
  }
  // Sent before: the same answer again, and no prover spent on it.
  const std::string hash = tokens::hash(recording.text);
  if (auto refusal = app.refused->find(hash)) co_return Refused{refusal->error, refusal->line};
  // A copy sent while the first is still being proved misses both lookups; the store then reports
  // it as a duplicate.
  if (auto id = app.kept->find(hash)) co_return Duplicate{*id};
  // prove takes the recording and player by reference; they live in this coroutine's frame, which
  // lasts until prove is done.
  co_return co_await prove(app, recording, player);
}

}  // namespace submission
