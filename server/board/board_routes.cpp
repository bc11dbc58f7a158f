/*
 * Serves the scores page and takes its two forms, answering each with a whole HTML page. A get
 * reads its tables in one store task and renders them. A post decodes the form's fields, lets
 * players::take or submission::submit do the work, and has name_page or run_page turn the outcome,
 * a variant, into a status and a page. Server failures and rate limits of both forms go through
 * failure::Said and verdict_page, so that they share one look and one way to set Retry-After.
 */
#include "server/board/board_routes.h"

#include "server/api.h"
#include "server/app.h"
#include "server/board/board_page.h"
#include "server/board/form_data.h"
#include "server/clock.h"
#include "server/periods.h"

namespace board_routes {
namespace {

namespace http = boost::beast::http;
using boost::asio::awaitable;
using http_server::Answer;
using http_server::Call;
using http_server::page_answer;

// Joins several lambdas into one object with an overload for each, which std::visit needs. There
// is no catch-all among them below, so an outcome type added to a variant stops the build until it
// has its own answer.
template <class... Kinds>
struct Visit : Kinds... {
  using Kinds::operator()...;
};
// Lets the compiler work out Kinds from the lambdas in the braces, whose types cannot be written
// by name.
template <class... Kinds>
Visit(Kinds...) -> Visit<Kinds...>;

// Serves both verdict_page and, through add_routes, the router. Only a 404 is titled as a missing
// page; other statuses are told as a passing trouble.
std::string failure_page(const failure::Said& said) {
  return board_page::message(said.status == 404 ? "Not here" : "Not now",
                             "<p>" + board_page::escape(said.text) + "</p>");
}

board_page::Table table(store::Store& store, store::Board board, const std::string& period, const char* title) {
  store::Query query;
  query.board = board;
  // The result is dereferenced unchecked, so period must be one that periods::since knows;
  // sections passes only "today", "week" and "all".
  query.since = *periods::since(period, server_clock::now_ms());
  query.limit = 20;
  return board_page::Table{title, store.board(query), true};
}

// On a store thread: every table of the board.
std::vector<board_page::Section> sections(store::Store& store) {
  std::vector<board_page::Section> all;
  for (const store::Board board : {store::Board::witnessed, store::Board::recorded}) {
    board_page::Section section;
    const bool witnessed = board == store::Board::witnessed;
    section.title = witnessed ? "Witnessed" : "Recorded";
    section.about = witnessed ? "Games the server watched as they were played, at their real pace."
                              : "Games whose recordings replay to their scores, at any pace.";
    section.tables = {table(store, board, "today", "Today"), table(store, board, "week", "This week"),
                      table(store, board, "all", "All time")};
    all.push_back(std::move(section));
  }
  store::Query daily;
  daily.board = store::Board::witnessed;
  daily.daily = periods::day_of(server_clock::now_ms());
  daily.limit = 20;
  board_page::Section section{"Today's daily levels",
                              "Witnessed daily games of today: a player's first finished game of the day is ranked.",
                              {board_page::Table{"Ranked", store.board(daily), true},
                               board_page::Table{"Later tries", store.unranked(daily), false}}};
  // The loop left Witnessed at 0 and Recorded at 1; inserting at 1 gives the order Witnessed,
  // today's daily, Recorded.
  all.insert(all.begin() + 1, std::move(section));
  return all;
}

awaitable<Answer> show_board(Call& call) {
  // The queries run as one task of the store while this coroutine is suspended, so they do not
  // hold up the thread that serves the call.
  std::vector<board_page::Section> all = co_await call.app.store.run(sections);
  co_return page_answer(200, board_page::render(all), call.version());
}

// A retry_after of 0 means that no time is promised, so the header is left out rather than sent as
// 0, which would invite a retry at once.
http_server::Response verdict_page(const failure::Said& said, unsigned version) {
  http_server::Response response = page_answer(said.status, failure_page(said), version);
  if (said.retry_after > 0) response.set(http::field::retry_after, std::to_string(said.retry_after));
  return response;
}

// The outcome of a name, as the board's page says it.
http_server::Response name_page(const players::Outcome& outcome, unsigned version) {
  // The 201 page is where the key reaches the player, so the token must stay in its body. The
  // other outcomes carry no key.
  return std::visit(
      Visit{[&](const players::Taken& taken) {
              return page_answer(
                  201,
                  board_page::message(
                      "The name is yours",
                      "<p>" + board_page::escape(taken.name) + ", your key is</p><p><code>" + taken.token +
                          "</code></p><p>It is shown this once, and it is the only proof of the name: keep it to "
                          "submit your recordings and to play as " +
                          board_page::escape(taken.name) + " on any device. A lost key cannot be replaced.</p>"),
                  version);
            },
            [&](const players::BadName& bad) {
              return page_answer(
                  400, board_page::message("That name will not do", "<p>" + board_page::escape(bad.why) + ".</p>"),
                  version);
            },
            [&](const players::NameTaken&) {
              return page_answer(409, board_page::message("That name is taken", "<p>Choose another.</p>"), version);
            },
            [&](const submission::TooMany& many) {
              return verdict_page(
                  failure::Said{429, "too_many", "Too many requests; try again later.", many.retry_after}, version);
            },
            [&](const submission::Failed& failed) { return verdict_page(failure::said(failed.kind), version); }},
      outcome);
}

// The outcome of a recording, as the board's page says it.
http_server::Response run_page(const submission::Outcome& outcome, unsigned version) {
  // Escapes the reason here, once for every refusal below, so the callers pass plain text and must
  // not escape it themselves.
  auto not_ranked = [&](unsigned status, const std::string& why) {
    return page_answer(status, board_page::message("Not ranked", "<p>" + board_page::escape(why) + "</p>"), version);
  };
  return std::visit(
      Visit{[&](const submission::Ranked& ranked) {
              return page_answer(
                  201,
                  board_page::message("Ranked", "<p>Score " + std::to_string(ranked.run.score) + ", level " +
                                                    std::to_string(ranked.run.level) + ": ranked #" +
                                                    std::to_string(ranked.rank) + " on the recorded board.</p>"),
                  version);
            },
            [&](const submission::Refused& refused) {
              return not_ranked(
                  400, refused.error + (refused.line > 0 ? " (line " + std::to_string(refused.line) + ")" : ""));
            },
            [&](const submission::Duplicate&) { return not_ranked(409, "this recording was sent before"); },
            [&](const submission::NoToken&) { return not_ranked(401, "no key: register a name first"); },
            [&](const submission::UnknownToken&) { return not_ranked(401, "the token is not one this server gave"); },
            [&](const submission::TooMany& many) {
              return verdict_page(failure::Said{429, "too_many", "Too many submits from this address; try again later.",
                                                many.retry_after},
                                  version);
            },
            [&](const submission::Failed& failed) { return verdict_page(failure::said(failed.kind), version); }},
      outcome);
}

awaitable<Answer> take_name(Call& call) {
  const form_data::Fields fields = form_data::url_encoded(call.request.body());
  const auto found = fields.find("name");
  // A form without the field is treated like one with an empty name, so players::take alone
  // decides what the player is told.
  const std::string name = found == fields.end() ? "" : found->second;
  co_return name_page(co_await players::take(call.app, call.client, name, call.route()), call.version());
}

awaitable<Answer> take_run(Call& call) {
  std::optional<form_data::Fields> fields =
      form_data::multipart(call.request[http::field::content_type], call.request.body());
  // Tests that the field is there, not that it holds anything: an empty recording goes on to
  // submission::submit and is judged there. This must come before the optional is dereferenced.
  if (!fields || !fields->count("recording")) {
    co_return page_answer(400, board_page::message("No recording came", "<p>Choose a recording file.</p>"),
                          call.version());
  }
  // On a map, [] adds an empty string for a missing field, so a form without a token goes on with
  // an empty one. Spaces and line ends that a paste leaves after the key are cut, as they would
  // make it a different token.
  std::string token = (*fields)["token"];
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r')) token.pop_back();
  submission::Recording recording;
  recording.client = call.client;
  recording.who = token;
  // Moved rather than copied, since a recording may be long; the field must not be read after
  // this.
  recording.text = std::move((*fields)["recording"]);
  recording.route = call.route();
  co_return run_page(co_await submission::submit(call.app, std::move(recording)), call.version());
}

}  // namespace

// Both posts hand the router the same allowance, which asks how long this client must wait to
// submit, so taking a name and sending a recording answer to one limit. Reading the board has
// none.
void add_routes(http_server::Router& router) {
  using http_server::Form;
  router.page_failures(failure_page);
  router.add(http::verb::get, "/scores", Form::page, show_board);
  auto allowance = [](const Call& call) { return submission::wait_to_submit(call.app, call.client); };
  router.add(http::verb::post, "/scores/players", Form::page, take_name, allowance);
  router.add(http::verb::post, "/scores/runs", Form::page, take_run, allowance);
}

}  // namespace board_routes
