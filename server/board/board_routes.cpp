/*
 * Serves the board's HTML page and the two forms on it. handle() picks a handler by path and
 * method; reading the board and taking a name then run through App::offload, since they use the
 * store, while a recording goes to submission::recording and is answered from its callback. All
 * answers are pages sent by html(), which sets the same headers for success and failure. The rules
 * for names and recordings are those of the JSON API, through api::name_fault and
 * submission::recording.
 */
#include "server/board/board_routes.h"

#include "server/api.h"
#include "server/app.h"
#include "server/board/board_page.h"
#include "server/board/form_data.h"
#include "server/board/periods.h"
#include "server/submission.h"
#include "server/tokens.h"

namespace board_routes {
namespace {

namespace http = boost::beast::http;
using http_server::Exchange;
using http_server::Request;

// The policy limits scripts and other resources to this server and allows inline styles, which the
// page head needs for its style element. An inline script added to a page would not run under it.
void html(const Exchange& exchange, unsigned version, unsigned status, std::string page) {
  http_server::Response response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
  response.body() = std::move(page);
  exchange.respond(std::move(response));
}

board_page::Table table(App& app, const std::string& board, const std::string& period, const char* title) {
  store::Query query;
  query.board = board;
  // The result is dereferenced unchecked, so the period must be one that periods::since knows;
  // sections() passes "today", "week" and "all".
  query.since = *periods::since(period, periods::now_ms());
  query.limit = 20;
  return board_page::Table{title, app.store->board(query), true};
}

// Reads the store eight times, three periods for each of two boards and two daily lists, so it
// belongs on a store thread. An exception from one read gives up the whole page.
std::vector<board_page::Section> sections(App& app) {
  std::vector<board_page::Section> all;
  for (const char* board : {"witnessed", "recorded"}) {
    board_page::Section section;
    const bool witnessed = std::string(board) == "witnessed";
    section.title = witnessed ? "Witnessed" : "Recorded";
    section.about = witnessed ? "Games the server watched as they were played, at their real pace."
                              : "Games whose recordings replay to their scores, at any pace.";
    section.tables = {table(app, board, "today", "Today"), table(app, board, "week", "This week"),
                      table(app, board, "all", "All time")};
    all.push_back(std::move(section));
  }
  // The daily lists share one query: board() gives the ranked games and unranked() the later
  // tries, which the false flag shows without numbers.
  store::Query daily;
  daily.board = "witnessed";
  daily.daily = periods::day_of(periods::now_ms());
  daily.limit = 20;
  board_page::Section section{"Today's daily levels",
                              "Witnessed daily games of today: a player's first finished game of the day is ranked.",
                              {board_page::Table{"Ranked", app.store->board(daily), true},
                               board_page::Table{"Later tries", app.store->unranked(daily), false}}};
  // The loop has already added both boards, so begin() + 1 is valid and puts the daily section
  // between them: witnessed, daily, recorded.
  all.insert(all.begin() + 1, std::move(section));
  return all;
}

void show_board(App& app, const Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  // The page is rendered in full before it is sent, so a failing read gives a clean 503 page and
  // not half a board.
  app.offload([&app, exchange, version] {
    try {
      html(exchange, version, 200, board_page::render(sections(app)));
    } catch (const std::exception&) {
      html(exchange, version, 503, board_page::message("The board cannot be read right now", ""));
    }
  });
}

void take_name(App& app, const Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  const form_data::Fields fields = form_data::url_encoded(request.body());
  const auto found = fields.find("name");
  // A form without the field counts as an empty name, which name_fault refuses with its own
  // message.
  const std::string name = found == fields.end() ? "" : found->second;
  if (const std::string why = api::name_fault(name); !why.empty()) {
    return html(exchange, version, 400,
                board_page::message("That name will not do", "<p>" + board_page::escape(why) + ".</p>"));
  }
  app.offload([&app, name, exchange, version] {
    const std::string token = tokens::fresh_token();
    try {
      // As in the API, the store gets the hash, so this page is where the player sees the token.
      if (!app.store->add_player(name, tokens::hash(token))) {
        return html(exchange, version, 409, board_page::message("That name is taken", "<p>Choose another.</p>"));
      }
    } catch (const std::exception&) {
      return html(exchange, version, 503, board_page::message("Names cannot be taken right now", ""));
    }
    html(exchange, version, 201,
         board_page::message("The name is yours",
                             "<p>" + board_page::escape(name) + ", your token is</p><p><code>" + token +
                                 "</code></p><p>It is shown this once: keep it to submit your recordings.</p>"));
  });
}

std::string verdict_html(const submission::Answer& answer) {
  if (answer.status == 201) {
    return "<p>Score " + std::to_string(answer.body.value("score", 0)) + ", level " +
           std::to_string(answer.body.value("level", 0)) + ": ranked #" + std::to_string(answer.body.value("rank", 0)) +
           " on the recorded board.</p>";
  }
  std::string why = answer.body.value("error", std::string("refused"));
  if (answer.body.contains("line") && answer.body["line"].get<int>() > 0) {
    why += " (line " + std::to_string(answer.body["line"].get<int>()) + ")";
  }
  return "<p>" + board_page::escape(why) + "</p>";
}

void take_run(App& app, Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  // The fields are copies of parts of the body, so nothing later depends on the request staying
  // alive.
  std::optional<form_data::Fields> fields = form_data::multipart(request[http::field::content_type], request.body());
  if (!fields || !fields->count("recording")) {
    return html(exchange, version, 400, board_page::message("No recording came", "<p>Choose a recording file.</p>"));
  }
  // A missing token field becomes "" through operator[] and is left to submission::recording to
  // judge. Spaces and line ends after the token, which pasting can bring along, are removed next;
  // those in front stay.
  std::string token = (*fields)["token"];
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r')) token.pop_back();
  submission::recording(app, exchange.address(), token, std::move((*fields)["recording"]),
                        [exchange, version](submission::Answer answer) {
                          // A 201 alone counts as ranked; any other status keeps its number and
                          // shows the reason under "Not ranked".
                          const bool ranked = answer.status == 201;
                          html(exchange, version, answer.status,
                               board_page::message(ranked ? "Ranked" : "Not ranked", verdict_html(answer)));
                        });
}

}  // namespace

bool handle(App& app, Request& request, const Exchange& exchange) {
  const std::string_view target = request.target();
  const std::string_view path = target.substr(0, target.find('?'));
  const bool post = request.method() == http::verb::post;
  // Any method but POST shows the board, while the form paths take POST alone. Whatever matches
  // nothing returns false, unanswered.
  if (path == "/scores" && !post) {
    show_board(app, request, exchange);
    return true;
  }
  if (path == "/scores/players" && post) {
    take_name(app, request, exchange);
    return true;
  }
  if (path == "/scores/runs" && post) {
    take_run(app, request, exchange);
    return true;
  }
  return false;
}

}  // namespace board_routes
