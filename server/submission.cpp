#include "server/submission.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <ctime>

#include "server/app.h"
#include "server/tokens.h"

namespace submission {
namespace {

Answer error(int status, const char* code, const std::string& why, int retry_after = 0) {
  nlohmann::json body{{"error", why}, {"code", code}};
  if (retry_after > 0) body["retry_after"] = retry_after;
  return Answer{status, body, retry_after};
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// On a prover's thread, with the verdict: the store, and what to answer.
Answer keep(App& app, const store::Player& player, const std::string& text, const verdict::Verdict& verdict,
            const Judge& judge) {
  if (!verdict.proven)
    return Answer{400, nlohmann::json{{"error", verdict.error}, {"code", "refused"}, {"line", verdict.line}}};
  store::NewRun run{player.id,
                    "recorded",
                    tokens::hash(text),
                    text,
                    verdict.score,
                    verdict.level,
                    verdict.food_eaten,
                    verdict.game_seconds,
                    verdict.ended,
                    verdict.daily,
                    ""};
  if (judge) judge(verdict, run);
  const std::int64_t submitted = now_ms();
  const store::AddResult added = app.store->add_run(run, submitted);
  if (added.outcome == store::Added::duplicate) {
    return Answer{409,
                  nlohmann::json{{"error", "this recording was sent before"}, {"code", "duplicate"}, {"id", added.id}}};
  }
  // Only a daily witnessed game may be kept unranked (a later try of the
  // day): the store says which; every other run is as it was sent.
  std::optional<store::Run> stored;
  if (run.daily && run.board == "witnessed") {
    stored = app.store->run(added.id);
  } else {
    stored = store::Run{added.id,         player.name, run.board, run.score, run.level, run.food_eaten,
                        run.game_seconds, run.ended,   submitted, run.daily, true,      run.note};
  }
  if (!stored) return error(500, "store_unavailable", "the run was kept but cannot be read back");
  nlohmann::json body = run_json(*stored, app.store->rank(*stored));
  body.erase("name");
  body.erase("submitted");
  if (!run.note.empty()) body["reason"] = run.note;
  return Answer{201, body};
}

}  // namespace

std::string iso_time(std::int64_t unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

nlohmann::json run_json(const store::Run& run, std::int64_t rank) {
  nlohmann::json out{{"id", run.id},
                     {"name", run.name},
                     {"score", run.score},
                     {"level", run.level},
                     {"food_eaten", run.food_eaten},
                     {"game_seconds", run.game_seconds},
                     {"ended", run.ended},
                     {"board", run.board},
                     {"submitted", iso_time(run.submitted)}};
  if (run.ranked) {
    out["rank"] = rank;
  } else {
    out["rank"] = nullptr;
  }
  if (run.daily) out["daily"] = *run.daily;
  return out;
}

Answer store_unavailable() { return error(503, "store_unavailable", "the scores cannot be kept right now", 5); }

void player(App& app, const std::string& token, std::function<void(Whose)> done) {
  app.offload([&app, token, done = std::move(done)] {
    Whose found;
    try {
      if (!token.empty()) found.player = app.store->player_by_token(tokens::hash(token));
    } catch (const std::exception&) {
      found.store_failed = true;
    }
    boost::asio::post(app.io, [done, found] { done(found); });
  });
}

void recording(App& app, const std::string& address, const std::string& token, std::string text,
               std::function<void(Answer)> done, Judge judge, bool with_clock) {
  if (token.empty()) return done(error(401, "no_token", "no token: register a name first"));
  if (const int wait = app.addresses.submit(address, std::chrono::steady_clock::now())) {
    return done(error(429, "too_many", "too many submits from this address; try again later", wait));
  }
  auto shared_text = std::make_shared<std::string>(std::move(text));
  player(app, token, [&app, shared_text, done, judge, with_clock](Whose whose) {
    if (whose.store_failed) return done(store_unavailable());
    const std::optional<store::Player>& found = whose.player;
    if (!found) return done(error(401, "unknown_token", "the token is not one this server gave"));
    prover::Job job;
    job.recording = *shared_text;
    job.with_clock = with_clock;
    // The I/O thread runs on until the answer is sent, even while draining.
    auto busy = std::make_shared<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        app.io.get_executor());
    job.done = [&app, shared_text, done, judge, busy, player = *found](verdict::Verdict verdict) {
      Answer answer;
      try {
        answer = keep(app, player, *shared_text, verdict, judge);
      } catch (const std::exception& failure) {
        answer = store_unavailable();
      }
      boost::asio::post(app.io, [done, busy, answer = std::move(answer)] { done(answer); });
    };
    if (!app.provers.submit(std::move(job))) done(error(503, "busy", "every prover is busy; try again soon", 5));
  });
}

}  // namespace submission
