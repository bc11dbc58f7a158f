#include "server/api.h"

#include <boost/asio/post.hpp>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>

#include "server/app.h"
#include "server/board/periods.h"
#include "server/submission.h"
#include "server/tokens.h"

namespace api {
namespace {

namespace http = boost::beast::http;
using http_server::Exchange;
using http_server::Request;

void answer(const Exchange& exchange, unsigned version, const submission::Answer& answer) {
  http_server::Response response = json(answer.status, answer.body, version);
  if (answer.retry_after > 0) response.set(http::field::retry_after, std::to_string(answer.retry_after));
  exchange.respond(std::move(response));
}

const char* code_of(unsigned status) {
  switch (status) {
    case 404:
      return "not_found";
    case 405:
      return "method";
    case 409:
      return "name_taken";
    case 429:
      return "too_many";
    case 503:
      return "store_unavailable";
    default:
      return "bad_request";
  }
}

void fail(const Exchange& exchange, unsigned version, unsigned status, const std::string& why,
          const char* code = nullptr) {
  nlohmann::json body{{"error", why}, {"code", code ? code : code_of(status)}};
  http_server::Response response = json(status, body, version);
  if (status == 503) {
    response.set(http::field::retry_after, "5");
  }
  exchange.respond(std::move(response));
}

std::string bearer(const Request& request) {
  const std::string_view header = request[http::field::authorization];
  constexpr std::string_view scheme = "Bearer ";
  if (header.substr(0, scheme.size()) != scheme) return "";
  return std::string(header.substr(scheme.size()));
}

std::string_view path_of(const Request& request) {
  const std::string_view target = request.target();
  return target.substr(0, target.find('?'));
}

std::string query_value(const Request& request, std::string_view name) {
  const std::string_view target = request.target();
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return "";
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name && equals != std::string_view::npos) return std::string(pair.substr(equals + 1));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return "";
}

std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

void add_player(App& app, const Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  const nlohmann::json body = nlohmann::json::parse(request.body(), nullptr, false);
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string()) {
    return fail(exchange, version, 400, "send {\"name\": \"...\"}");
  }
  const std::string name = body["name"].get<std::string>();
  if (const std::string why = name_fault(name); !why.empty()) return fail(exchange, version, 400, why, "bad_name");
  if (const int wait = app.addresses.submit(exchange.address(), std::chrono::steady_clock::now())) {
    return answer(
        exchange, version,
        submission::Answer{
            429, {{"error", "too many requests; try again later"}, {"code", "too_many"}, {"retry_after", wait}}, wait});
  }
  app.offload([&app, name, exchange, version] {
    const std::string token = tokens::fresh_token();
    submission::Answer result;
    try {
      if (app.store->add_player(name, tokens::hash(token))) {
        result = submission::Answer{201, {{"name", name}, {"token", token}}};
      } else {
        result = submission::Answer{409, {{"error", "that name is taken"}, {"code", "name_taken"}}};
      }
    } catch (const std::exception&) {
      result = submission::store_unavailable();
    }
    answer(exchange, version, result);
  });
}

void add_run(App& app, Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  submission::recording(app, exchange.address(), bearer(request), std::move(request.body()),
                        [exchange, version](submission::Answer result) { answer(exchange, version, result); });
}

void whose_token(App& app, const Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  const std::string token = bearer(request);
  if (token.empty()) return fail(exchange, version, 401, "no token: send Authorization: Bearer KEY", "no_token");
  submission::player(app, token, [exchange, version](submission::Whose whose) {
    if (whose.store_failed) return answer(exchange, version, submission::store_unavailable());
    if (!whose.player) return fail(exchange, version, 401, "the token is not one this server gave", "unknown_token");
    exchange.respond(json(200, nlohmann::json{{"name", whose.player->name}}, version));
  });
}

void show_run(App& app, std::int64_t id, bool recording, const Exchange& exchange, unsigned version) {
  app.offload([&app, id, recording, exchange, version] {
    try {
      if (recording) {
        std::optional<std::string> text = app.store->recording(id);
        if (!text) return fail(exchange, version, 404, "no such run");
        http_server::Response response{http::status::ok, version};
        response.set(http::field::content_type, "text/plain; charset=us-ascii");
        response.set(http::field::content_disposition,
                     "attachment; filename=\"gulpquest-run-" + std::to_string(id) + ".rec\"");
        response.body() = std::move(*text);
        return exchange.respond(std::move(response));
      }
      const std::optional<store::Run> run = app.store->run(id);
      if (!run) return fail(exchange, version, 404, "no such run");
      exchange.respond(json(200, submission::run_json(*run, app.store->rank(*run)), version));
    } catch (const std::exception&) {
      fail(exchange, version, 503, "the scores cannot be read right now");
    }
  });
}

void scores(App& app, const Request& request, const Exchange& exchange) {
  const unsigned version = request.version();
  store::Query query;
  query.board = query_value(request, "board");
  if (query.board.empty()) query.board = "recorded";
  if (query.board != "recorded" && query.board != "witnessed") {
    return fail(exchange, version, 400, "board is recorded or witnessed");
  }
  if (const std::string limit = query_value(request, "limit"); !limit.empty()) {
    const auto value = whole_number(limit);
    if (!value || *value < 1 || *value > 100) return fail(exchange, version, 400, "limit is 1 to 100");
    query.limit = static_cast<int>(*value);
  }
  const std::string period = query_value(request, "period");
  const auto since = periods::since(period.empty() ? "all" : period, periods::now_ms());
  if (!since) return fail(exchange, version, 400, "period is today, week or all");
  query.since = *since;
  if (const std::string day = query_value(request, "daily"); !day.empty()) {
    query.daily = whole_number(day);
    if (!query.daily) return fail(exchange, version, 400, "daily is a day number");
  }
  app.offload([&app, query, exchange, version] {
    try {
      nlohmann::json runs = nlohmann::json::array();
      for (const store::Run& run : app.store->board(query)) {
        runs.push_back({{"id", run.id},
                        {"name", run.name},
                        {"score", run.score},
                        {"level", run.level},
                        {"game_seconds", run.game_seconds},
                        {"submitted", submission::iso_time(run.submitted)}});
      }
      exchange.respond(json(200, nlohmann::json{{"runs", runs}}, version));
    } catch (const std::exception&) {
      fail(exchange, version, 503, "the scores cannot be read right now");
    }
  });
}

}  // namespace

std::string name_fault(const std::string& name) {
  if (name.empty()) return "the name is empty";
  std::size_t characters = 0;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "the name holds a control character";
    if ((c & 0xC0) != 0x80) ++characters;
  }
  // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
      return "the name holds a control character";
    }
  }
  if (characters > 24) return "the name is longer than 24 characters";
  return "";
}

http_server::Response json(unsigned status, const nlohmann::json& body, unsigned version) {
  http_server::Response response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "application/json");
  response.set(http::field::cache_control, "no-store");
  response.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

bool handle(App& app, http_server::Request& request, const http_server::Exchange& exchange) {
  const std::string_view path = path_of(request);
  const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
  const bool post = request.method() == http::verb::post;
  if (path.substr(0, 8) != "/api/v1/") return false;
  if (path == "/api/v1/players") {
    post ? add_player(app, request, exchange) : fail(exchange, request.version(), 405, "POST a name here");
    return true;
  }
  if (path == "/api/v1/runs") {
    post ? add_run(app, request, exchange) : fail(exchange, request.version(), 405, "POST a recording here");
    return true;
  }
  if (path == "/api/v1/me" && get) {
    whose_token(app, request, exchange);
    return true;
  }
  if (path == "/api/v1/scores" && get) {
    scores(app, request, exchange);
    return true;
  }
  constexpr std::string_view runs = "/api/v1/runs/";
  if (path.substr(0, runs.size()) == runs && get) {
    std::string_view rest = path.substr(runs.size());
    const bool recording = rest.size() > 10 && rest.substr(rest.size() - 10) == "/recording";
    if (recording) rest.remove_suffix(10);
    if (const auto id = whole_number(rest)) {
      show_run(app, *id, recording, exchange, request.version());
      return true;
    }
  }
  fail(exchange, request.version(), 404, "no such thing in the API");
  return true;
}

}  // namespace api
