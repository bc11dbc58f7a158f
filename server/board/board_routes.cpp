#include "server/board/board_routes.h"

#include "server/api.h"
#include "server/app.h"
#include "server/board/board_choice.h"
#include "server/board/board_page.h"
#include "server/board/board_read.h"
#include "server/board/form_data.h"
#include "server/board/player_page.h"
#include "server/clock.h"
#include "server/periods.h"

namespace board_routes {
namespace {

namespace http = boost::beast::http;
using boost::asio::awaitable;
using http_server::Answer;
using http_server::Call;
using http_server::page_answer;

template <class... Kinds>
struct Visit : Kinds... {
  using Kinds::operator()...;
};
template <class... Kinds>
Visit(Kinds...) -> Visit<Kinds...>;

std::string failure_page(const failure::Said& said) {
  return board_page::message(said.status == 404 ? "Not here" : "Not now",
                             "<p>" + board_page::escape(said.text) + "</p>");
}

// The asks of the choice: its board's page, or the top of every board.
std::vector<board_read::BoardAsk> asks_of(const board_choice::Choice& choice, std::int64_t now) {
  using board_choice::Tab;
  if (choice.tab) {
    return {{board_choice::query_of(choice, *choice.tab, now), choice.me, choice.me && !choice.offset,
             choice.tab == Tab::daily}};
  }
  std::vector<board_read::BoardAsk> asks;
  for (const Tab tab : {Tab::witnessed, Tab::daily, Tab::recorded}) {
    board_read::BoardAsk ask{board_choice::query_of(choice, tab, now), choice.me};
    ask.query.limit = board_page::top_rows;
    ask.query.offset = 0;
    asks.push_back(std::move(ask));
  }
  return asks;
}

awaitable<Answer> show_board(Call& call) {
  auto chosen = board_choice::read(call.target);
  if (const auto* why = std::get_if<std::string>(&chosen)) {
    co_return page_answer(400, board_page::message("Not a board", "<p>" + board_page::escape(*why) + "</p>"),
                          call.version());
  }
  board_page::View view;
  view.choice = std::get<board_choice::Choice>(chosen);
  const std::int64_t now = server_clock::now_ms();
  view.today = periods::day_of(now);
  view.day = board_choice::day_of(view.choice, now);
  auto read = [asks = asks_of(view.choice, now)](store::Store& store) {
    std::vector<board_read::BoardRead> reads;
    for (const board_read::BoardAsk& ask : asks) reads.push_back(board_read::board(store, ask));
    return reads;
  };
  std::vector<board_read::BoardRead> reads = co_await call.app.store.run(std::move(read));
  const std::vector<board_choice::Tab> tabs =
      view.choice.tab
          ? std::vector{*view.choice.tab}
          : std::vector{board_choice::Tab::witnessed, board_choice::Tab::daily, board_choice::Tab::recorded};
  for (std::size_t i = 0; i < reads.size(); ++i) view.tables.push_back({tabs[i], std::move(reads[i])});
  // A name the board does not know is not here, as a player's page says.
  const unsigned status = view.choice.me && !view.tables.front().read.me ? 404 : 200;
  co_return page_answer(status, board_page::render(view), call.version());
}

http_server::Response no_player(const std::string& name, unsigned version) {
  return page_answer(
      404, board_page::message("No such player", "<p>No player is called " + board_page::escape(name) + ".</p>"),
      version);
}

// The pages of a player's runs and daily results; false for an offset that is no whole number.
bool read_offsets(const http_server::Target& target, board_read::PlayerAsk& ask) {
  for (const auto& [key, offset] : {std::pair{"offset", &ask.offset}, std::pair{"daily_offset", &ask.daily_offset}}) {
    const auto text = target.get(key);
    if (!text) continue;
    const auto value = board_choice::whole_number(*text);
    if (!value) return false;
    *offset = *value;
  }
  return true;
}

awaitable<Answer> player_answer(Call& call, const std::string& name) {
  board_read::PlayerAsk ask{name};
  if (!read_offsets(call.target, ask)) {
    co_return page_answer(400, board_page::message("Not a page", "<p>The offset is a whole number.</p>"),
                          call.version());
  }
  auto read = [ask](store::Store& store) { return board_read::player(store, ask); };
  const board_read::PlayerRead found = co_await call.app.store.run(std::move(read));
  if (!found.player) co_return no_player(name, call.version());
  co_return page_answer(200, player_page::render(found, ask), call.version());
}

awaitable<Answer> show_player(Call& call) { co_return co_await player_answer(call, call.captures.at(0)); }

// For a name a path cannot hold ("a/b"): /players?name=NAME.
awaitable<Answer> show_player_by_query(Call& call) {
  const auto name = call.target.get("name");
  if (!name) {
    co_return page_answer(404, board_page::message("No such player", "<p>A player's page is /players/NAME.</p>"),
                          call.version());
  }
  co_return co_await player_answer(call, *name);
}

http_server::Response verdict_page(const failure::Said& said, unsigned version) {
  http_server::Response response = page_answer(said.status, failure_page(said), version);
  if (said.retry_after > 0) response.set(http::field::retry_after, std::to_string(said.retry_after));
  return response;
}

// The outcome of a name, as the board's page says it.
http_server::Response name_page(const players::Outcome& outcome, unsigned version) {
  return std::visit(
      Visit{[&](const players::Taken& taken) {
              return page_answer(
                  201,
                  board_page::message(
                      "The name is yours",
                      "<p>" + board_page::escape(taken.name) + ", your key is</p><p><code>" + taken.token +
                          "</code></p><p>It is shown this once, and it is the only proof of the name: keep it to "
                          "submit your recordings and to play as " +
                          board_page::escape(taken.name) + " on any device. A lost key cannot be replaced.</p>" +
                          board_page::submit_form(taken.name, taken.token)),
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
  const std::string name = found == fields.end() ? "" : found->second;
  co_return name_page(co_await players::take(call.app, call.client, name, call.route()), call.version());
}

awaitable<Answer> take_run(Call& call) {
  std::optional<form_data::Fields> fields =
      form_data::multipart(call.request[http::field::content_type], call.request.body());
  if (!fields || !fields->count("recording")) {
    co_return page_answer(400, board_page::message("No recording came", "<p>Choose a recording file.</p>"),
                          call.version());
  }
  std::string token = (*fields)["token"];
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r')) token.pop_back();
  submission::Recording recording;
  recording.client = call.client;
  recording.who = token;
  recording.text = std::move((*fields)["recording"]);
  recording.route = call.route();
  co_return run_page(co_await submission::submit(call.app, std::move(recording)), call.version());
}

}  // namespace

void add_routes(http_server::Router& router) {
  using http_server::Form;
  router.page_failures(failure_page);
  router.add(http::verb::get, "/scores", Form::page, show_board);
  auto allowance = [](const Call& call) { return submission::wait_to_submit(call.app, call.client); };
  router.add(http::verb::get, "/players", Form::page, show_player_by_query);
  router.add(http::verb::get, "/players/*", Form::page, show_player);
  router.add(http::verb::post, "/scores/players", Form::page, take_name, allowance);
  router.add(http::verb::post, "/scores/runs", Form::page, take_run, allowance);
}

}  // namespace board_routes
