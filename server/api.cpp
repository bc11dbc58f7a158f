/*
 * Answers the players and runs requests of the JSON API. add_routes binds a coroutine to each
 * path; a coroutine reads what it needs from the request, awaits players, submission or the store,
 * and builds a response in the request's HTTP version. Outcomes of a submission or a new name come
 * back as variants, and the answer overloads turn each alternative into one status and body. Reads
 * of a stored run go straight to the store, where an empty optional becomes a 404.
 */
#include "server/api.h"

#include <charconv>

#include "server/api_bodies.h"
#include "server/app.h"
#include "server/run_json.h"
#include "server/tokens.h"

namespace api {
namespace {

namespace http = boost::beast::http;
using boost::asio::awaitable;
using http_server::Answer;
using http_server::Call;
using http_server::error_answer;
using http_server::Response;

// Dumps compactly. The replace handler swaps invalid UTF-8 for U+FFFD; with the default one, dump
// would throw on such a string.
Response json(unsigned status, const nlohmann::json& body, unsigned version) {
  return http_server::json_answer(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), version);
}

Response said(const failure::Said& said, unsigned version) {
  return error_answer(said.status, said.code, said.text, version, said.retry_after);
}

// Gathers several lambdas into one overload set for std::visit. An alternative that no lambda
// accepts fails to compile, so a new kind of outcome cannot go unanswered.
template <class... Kinds>
struct Visit : Kinds... {
  using Kinds::operator()...;
};
template <class... Kinds>
Visit(Kinds...) -> Visit<Kinds...>;

// The scheme is matched exactly, case and single space included: "Bearer abc" gives "abc", while a
// missing header or another scheme gives "". The second substr cannot throw, since a match proves
// the header is at least as long as the scheme.
std::string bearer(const http_server::Request& request) {
  const std::string_view header = request[http::field::authorization];
  constexpr std::string_view scheme = "Bearer ";
  if (header.substr(0, scheme.size()) != scheme) return "";
  return std::string(header.substr(scheme.size()));
}

// Takes the text only if all of it is a number from 0 up to the int64 limit. "12" gives 12; "12x"
// stops before the end, "-1" is below zero and twenty nines are out of range, so each gives
// nothing.
std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

awaitable<Answer> add_player(Call& call) {
  const api_bodies::NameBody body = api_bodies::name_body(call.request.body());
  // The variant holds either Why or Name, so once this branch has returned, the std::get below
  // cannot throw.
  if (const auto* why = std::get_if<api_bodies::Why>(&body)) {
    co_return error_answer(400, "bad_request", why->why, call.version());
  }
  co_return answer(co_await players::take(call.app, call.client, std::get<api_bodies::Name>(body).name, call.route()),
                   call.version());
}

// Looks up the player for the request's key and answers with the name. The lambdas hold `version`
// by reference, which is fine because std::visit runs them before the coroutine ends.
awaitable<Answer> whose_key(Call& call) {
  const unsigned version = call.version();
  submission::Whose whose = co_await submission::player(call.app, bearer(call.request), call.route());
  co_return std::visit(
      Visit{[&](const store::Player& player) {
              return json(200, {{"name", player.name}}, version);
            },
            [&](const submission::NoToken&) {
              return error_answer(401, "no_token", "no key: send Authorization: Bearer KEY", version);
            },
            [&](const submission::UnknownToken&) {
              return error_answer(401, "unknown_token", "the token is not one this server gave", version);
            },
            [&](const submission::Failed& failed) { return said(failure::said(failed.kind), version); }},
      whose);
}

awaitable<Answer> add_run(Call& call) {
  submission::Recording recording;
  recording.client = call.client;
  recording.who = bearer(call.request);
  // Moved to spare a copy of the whole recording. The request's body must not be read after this;
  // its version still can be.
  recording.text = std::move(call.request.body());
  co_return answer(co_await submission::submit(call.app, std::move(recording)), call.version());
}

// Needs a route with a `*`, whose text is captures.at(0). An id that is not a number gets the same
// 404 as a run that does not exist.
awaitable<Answer> show_run(Call& call) {
  const auto id = whole_number(call.captures.at(0));
  if (!id) co_return error_answer(404, "not_found", "no such run", call.version());
  struct Found {
    std::optional<store::Run> run;
    std::int64_t rank = 0;
  };
  // Handed to the store's threads, so it carries its own copy of the id. Run and rank are fetched
  // in one job, and the rank is asked for only when the run exists.
  auto find = [id = *id](store::Store& store) {
    Found found{store.run(id), 0};
    if (found.run) found.rank = store.rank(*found.run);
    return found;
  };
  Found found = co_await call.app.store.run(std::move(find));
  if (!found.run) co_return error_answer(404, "not_found", "no such run", call.version());
  co_return json(200, run_json::of(*found.run, found.rank), call.version());
}

awaitable<Answer> show_recording(Call& call) {
  const auto id = whole_number(call.captures.at(0));
  if (!id) co_return error_answer(404, "not_found", "no such run", call.version());
  auto read = [id = *id](store::Store& store) { return store.recording(id); };
  std::optional<std::string> text = co_await call.app.store.run(std::move(read));
  if (!text) co_return error_answer(404, "not_found", "no such run", call.version());
  // A run never changes: its recording may be kept for good.
  const std::string tag = "\"" + tokens::hash(*text).substr(0, 32) + "\"";
  // The tag and caching headers are set before the tag is compared, so the 304 and the full answer
  // both carry them. The max-age is 365 days in seconds.
  Response response{http::status::ok, call.version()};
  response.set(http::field::etag, tag);
  response.set(http::field::cache_control, "public, max-age=31536000, immutable");
  // The client already holds this text: the answer goes back before the body is filled in.
  if (call.request[http::field::if_none_match] == tag) {
    response.result(http::status::not_modified);
    co_return response;
  }
  response.set(http::field::content_type, "text/plain; charset=us-ascii");
  response.set(http::field::content_disposition,
               "attachment; filename=\"gulpquest-run-" + std::to_string(*id) + ".rec\"");
  // The text can be moved away here because the tag was hashed from it earlier.
  response.body() = std::move(*text);
  co_return response;
}

}  // namespace

// Refused and Duplicate are built by hand because they carry a field of their own beside `error`
// and `code`: the line refused, or an id. TooMany passes its wait on as retry_after.
Response answer(const submission::Outcome& outcome, unsigned version) {
  return std::visit(
      Visit{[&](const submission::Ranked& ranked) { return json(201, run_json::of(ranked), version); },
            [&](const submission::Refused& refused) {
              return json(400, {{"error", refused.error}, {"code", "refused"}, {"line", refused.line}}, version);
            },
            [&](const submission::Duplicate& duplicate) {
              return json(409,
                          {{"error", "this recording was sent before"}, {"code", "duplicate"}, {"id", duplicate.id}},
                          version);
            },
            [&](const submission::NoToken&) {
              return error_answer(401, "no_token", "no token: register a name first", version);
            },
            [&](const submission::UnknownToken&) {
              return error_answer(401, "unknown_token", "the token is not one this server gave", version);
            },
            [&](const submission::TooMany& many) {
              return error_answer(429, "too_many", "too many submits from this address; try again later", version,
                                  many.retry_after);
            },
            [&](const submission::Failed& failed) { return said(failure::said(failed.kind), version); }},
      outcome);
}

Response answer(const players::Outcome& outcome, unsigned version) {
  return std::visit(
      Visit{[&](const players::Taken& taken) {
              return json(201, {{"name", taken.name}, {"token", taken.token}}, version);
            },
            [&](const players::BadName& bad) { return error_answer(400, "bad_name", bad.why, version); },
            [&](const players::NameTaken&) { return error_answer(409, "name_taken", "that name is taken", version); },
            [&](const submission::TooMany& many) {
              return error_answer(429, "too_many", "too many requests; try again later", version, many.retry_after);
            },
            [&](const submission::Failed& failed) { return said(failure::said(failed.kind), version); }},
      outcome);
}

// Handlers that read captures.at(0) must stay on paths with a `*`.
void add_routes(http_server::Router& router) {
  using http_server::Form;
  // Goes with the two POST routes only, so taking a name and sending a run ask the same
  // wait_to_submit for the client; the GET routes are added without it.
  auto allowance = [](const Call& call) { return submission::wait_to_submit(call.app, call.client); };
  router.add(http::verb::post, "/api/v1/players", Form::api, add_player, allowance);
  router.add(http::verb::get, "/api/v1/me", Form::api, whose_key);
  router.add(http::verb::post, "/api/v1/runs", Form::api, add_run, allowance);
  router.add(http::verb::get, "/api/v1/runs/*", Form::api, show_run);
  router.add(http::verb::get, "/api/v1/runs/*/recording", Form::api, show_recording);
}

}  // namespace api
