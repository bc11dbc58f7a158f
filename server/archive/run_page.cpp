/*
 * Serves one stored run as an HTML page and its split marks as JSON. Both handlers go through
 * find, which fetches the run and its rank from the store's threads in one job; page_of then lays
 * out the page, with splits_html turning the stored marks into table rows. Stored text put into
 * the page goes through board_page::escape.
 */
#include "server/archive/run_page.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "server/app.h"
#include "server/board/board_page.h"
#include "server/submission.h"
#include "server/tokens.h"

namespace run_page {
namespace {

namespace http = boost::beast::http;
using boost::asio::awaitable;
using http_server::Answer;
using http_server::Call;

// The whole text must be a number of at least 1: "7" passes, while "0", "7a" and text with no
// digits give nothing.
std::optional<std::int64_t> id_of(const std::string& text) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id < 1) return std::nullopt;
  return id;
}

// Drops the fraction and never rolls over into hours: 125.9 gives "2:05" and 3725 gives "62:05".
std::string clock_text(double seconds) {
  const long whole = static_cast<long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The splits: a row a level, with a link that opens the replay there.
std::string splits_html(std::int64_t id, const std::string& marks) {
  // Text that is not JSON parses to a discarded value instead of throwing, so it ends in the "No
  // splits" line below along with an empty array.
  const nlohmann::json levels = nlohmann::json::parse(marks, nullptr, false);
  if (!levels.is_array() || levels.empty()) return "<p class=\"empty\">No splits were kept for this run.</p>\n";
  std::string html =
      "<table><tr><th>Level</th><th>Start</th><th>End</th><th>Score</th><th>Lives</th><th>Ended</th><th></th></tr>\n";
  for (const nlohmann::json& mark : levels) {
    const std::int64_t level = mark.value("level", std::int64_t{0});
    const nlohmann::json start = mark.value("start", nlohmann::json::array());
    const nlohmann::json end = mark.value("end", nlohmann::json::array());
    // A missing `start` or `end` has become an empty array and is skipped here too. The guard must
    // stay ahead of the indexing: elements up to [2] are read below, and a const json array does
    // not check its bounds. In `end`, [0] is the score, [1] the lives and [2] the seconds; of
    // `start` only the seconds are used.
    if (start.size() < 3 || end.size() < 3) continue;
    html += "<tr><td>" + std::to_string(level) + "</td><td>" + clock_text(start[2].get<double>()) + "</td><td>" +
            clock_text(end[2].get<double>()) + "</td><td>" + std::to_string(end[0].get<std::int64_t>()) + "</td><td>" +
            std::to_string(end[1].get<std::int64_t>()) + "</td><td>" +
            board_page::escape(mark.value("ended", std::string())) +
            "</td><td><a href=\"/?watch=" + std::to_string(id) + "&amp;level=" + std::to_string(level) +
            "\">Watch</a></td></tr>\n";
  }
  return html + "</table>\n";
}

std::string page_of(const store::Run& run, std::int64_t rank) {
  const std::string id = std::to_string(run.id);
  // A ranked run scoring below the min_score of a default Query reads "not ranked" too, so its
  // rank is not printed.
  const bool shown = run.ranked && run.score >= store::Query{}.min_score;
  std::string about = "<p>By <a href=\"/players/" + board_page::escape(run.name) + "\">" +
                      board_page::escape(run.name) + "</a>, on the " + std::string(store::to_text(run.board)) +
                      " board" + (shown ? ", ranked #" + std::to_string(rank) : ", not ranked") +
                      (run.daily ? "; the daily game of day " + std::to_string(*run.daily) : "") + ".</p>\n";
  if (!run.note.empty()) about += "<p>" + board_page::escape(run.note) + ".</p>\n";
  about += "<p>Score " + std::to_string(run.score) + ", level " + std::to_string(run.level) + ", " +
           std::to_string(run.food_eaten) + " food eaten, " + clock_text(run.game_seconds) + " of play, " +
           board_page::escape(run.ended) + "; sent " + submission::iso_time(run.submitted) + ".</p>\n";
  about += "<p><a href=\"/?watch=" + id + "\">Watch the replay</a> &middot; <a href=\"/api/v1/runs/" + id +
           "/recording\" download>Download the recording</a></p>\n<h2>Splits</h2>\n" + splits_html(run.id, run.marks);
  return board_page::message("Run " + id, about);
}

// Without a run, the rank stays 0 and means nothing; callers test `run` first.
struct Found {
  std::optional<store::Run> run;
  std::int64_t rank = 0;
};

// An id that does not parse gives an empty Found without a trip to the store, so callers answer it
// just like a run that is not there.
awaitable<Found> find(Call& call) {
  const auto id = id_of(call.captures.at(0));
  if (!id) co_return Found{};
  auto read = [id = *id](store::Store& store) {
    Found found{store.run(id), 0};
    if (found.run) found.rank = store.rank(*found.run);
    return found;
  };
  co_return co_await call.app.store.run(std::move(read));
}

// Both outcomes are HTML pages, the 404 included; show_marks answers a missing run in the API's
// error form instead.
awaitable<Answer> show_page(Call& call) {
  Found found = co_await find(call);
  if (!found.run) {
    co_return http_server::page_answer(
        404, board_page::message("No such run", "<p>There is no run of that number.</p>"), call.version());
  }
  co_return http_server::page_answer(200, page_of(*found.run, found.rank), call.version());
}

awaitable<Answer> show_marks(Call& call) {
  Found found = co_await find(call);
  if (!found.run) co_return http_server::error_answer(404, "not_found", "no such run", call.version());
  // The marks are spliced into the body below as they stand, without parsing, so empty marks must
  // become "[]" or the JSON would be broken.
  const std::string marks = found.run->marks.empty() ? "[]" : found.run->marks;
  // Hashed from the marks alone, not the wrapped body: changing the wrapper would leave the tag as
  // it was, and clients would keep their old copy.
  const std::string tag = "\"" + tokens::hash(marks).substr(0, 32) + "\"";
  http_server::Response response = http_server::json_answer(200, "{\"marks\":" + marks + "}", call.version());
  response.set(http::field::etag, tag);
  response.set(http::field::cache_control, "public, max-age=31536000, immutable");
  if (call.request[http::field::if_none_match] == tag) {
    response.result(http::status::not_modified);
    // The response was built with its full body, and a 304 must not carry one.
    response.body().clear();
  }
  co_return response;
}

}  // namespace

// Each path has one `*`, which find reads as captures.at(0).
void add_routes(http_server::Router& router) {
  using http_server::Form;
  router.add(http::verb::get, "/runs/*", Form::page, show_page);
  router.add(http::verb::get, "/api/v1/runs/*/marks", Form::api, show_marks);
}

}  // namespace run_page
