/*
 * Matches a request's decoded path against the route table and turns the result, or the lack of
 * one, into a response. A request can pass through twice: before_body() lets a route's guard
 * refuse it on the header alone, then answer() runs the handler once the body is in. Routes are
 * tried in the order add() appended them, and the first match wins. answer() keeps a reference
 * into routes_ while a handler is suspended, so no route may be added once requests are being
 * served.
 */
#include "server/http/router.h"

#include <nlohmann/json.hpp>

#include "server/log.h"

namespace http_server {
namespace {

// Skips the leading '/' and starts a new segment after each later one, even when nothing follows:
// "/a/b" gives {"a", "b"}, "/a/" gives {"a", ""} and "/" gives {""}. A trailing slash therefore
// makes a different path. Request paths come here already decoded, so a %2F separates segments
// too.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    segments.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return segments;
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path,
             std::vector<std::string>& captures) {
  if (pattern.size() != path.size()) return false;
  std::vector<std::string> found;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == "*") {
      if (path[i].empty()) return false;
      found.push_back(path[i]);
    } else if (pattern[i] != path[i]) {
      return false;
    }
  }
  captures = std::move(found);
  return true;
}

// Beast can name more verbs than these, such as PROPFIND; they fall to the default and get 501,
// like those it cannot name.
bool known(http::verb method) {
  switch (method) {
    case http::verb::get:
    case http::verb::head:
    case http::verb::post:
    case http::verb::put:
    case http::verb::delete_:
    case http::verb::options:
    case http::verb::patch:
    case http::verb::trace:
    case http::verb::connect:
      return true;
    default:
      return false;
  }
}

// GET and HEAD skip the origin check in answer(), so a GET handler must not change anything: a
// page of another site can trigger it.
bool changes_state(http::verb method) { return method != http::verb::get && method != http::verb::head; }

// Routes are never looked up as HEAD in answer(), so it is listed beside GET here: {get, post}
// gives "GET, HEAD, POST".
std::string allow_of(const std::vector<http::verb>& methods) {
  std::string allow;
  for (const http::verb method : methods) {
    if (!allow.empty()) allow += ", ";
    allow += std::string(http::to_string(method));
    if (method == http::verb::get) allow += ", HEAD";
  }
  return allow;
}

}  // namespace

bool same_origin(const Request& request, const std::string& origin) {
  const std::string_view sent = request[http::field::origin];
  if (sent.empty()) {
    // Browsers that send no Origin still say where a request came from.
    const std::string_view site = request["Sec-Fetch-Site"];
    // With neither header the request passes, as clients other than browsers usually send none;
    // "none" is what a browser sends when the user opened the address directly.
    return site.empty() || site == "same-origin" || site == "none";
  }
  const std::string host(request[http::field::host]);
  if (!host.empty() && (sent == "http://" + host || sent == "https://" + host)) return true;
  return !origin.empty() && sent == origin;
}

Response json_answer(unsigned status, const std::string& body, unsigned version) {
  Response response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "application/json");
  response.set(http::field::cache_control, "no-store");
  response.body() = body;
  return response;
}

Response error_answer(unsigned status, const char* code, const std::string& why, unsigned version, int retry_after) {
  nlohmann::json body{{"error", why}, {"code", code}};
  if (retry_after > 0) body["retry_after"] = retry_after;
  // By default dump() throws on invalid UTF-8; with `replace` a bad byte in `why` becomes U+FFFD,
  // and the error can still be sent.
  Response response = json_answer(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), version);
  if (retry_after > 0) response.set(http::field::retry_after, std::to_string(retry_after));
  return response;
}

Response page_answer(unsigned status, std::string html, unsigned version) {
  Response response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.set("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  response.body() = std::move(html);
  return response;
}

void Router::add(http::verb method, std::string pattern, Form form, Handler handler, Guard guard) {
  routes_.push_back(Route{method, split(pattern), form, std::move(handler), std::move(guard)});
}

const Router::Route* Router::find(Call& call) const {
  if (!call.target.valid) return nullptr;
  const std::vector<std::string> path = split(call.target.path);
  for (const Route& route : routes_) {
    if (route.method == call.request.method() && matches(route.segments, path, call.captures)) return &route;
  }
  return nullptr;
}

std::optional<Response> Router::before_body(Call& call) const {
  const Route* route = find(call);
  // No route means go on as well: answer() later tells a 404 from a 405. The guard sees a request
  // whose body has not been read.
  if (!route || !route->guard) return std::nullopt;
  const int wait = route->guard(call);
  if (wait <= 0) return std::nullopt;
  return failed(failure::Said{429, "too_many", "too many requests from this address; try again later", wait},
                route->form, call.version());
}

Response Router::failed(const failure::Said& said, Form form, unsigned version) const {
  // A page route falls back to the JSON form as long as no renderer has been set with
  // page_failures().
  if (form == Form::page && page_failure_) {
    Response response = page_answer(said.status, page_failure_(said), version);
    if (said.retry_after > 0) response.set(http::field::retry_after, std::to_string(said.retry_after));
    return response;
  }
  return error_answer(said.status, said.code, said.text, version, said.retry_after);
}

boost::asio::awaitable<Answer> Router::answer(Call& call) const {
  const unsigned version = call.version();
  const http::verb method = call.request.method();
  if (!known(method)) co_return error_answer(501, "method", "the server does not know that method", version);
  if (!call.target.valid)
    co_return error_answer(400, "bad_request", "the address is not one the server reads", version);
  const std::vector<std::string> path = split(call.target.path);
  const http::verb wanted = method == http::verb::head ? http::verb::get : method;
  std::vector<http::verb> served;
  for (const Route& route : routes_) {
    std::vector<std::string> captures;
    if (!matches(route.segments, path, captures)) continue;
    if (route.method != wanted) {
      // Another route may still serve this path with the wanted method, so the 405 waits until the
      // whole table has been tried.
      served.push_back(route.method);
      continue;
    }
    if (changes_state(method) && !same_origin(call.request, origin_)) {
      co_return error_answer(403, "origin", "this server takes that only from its own pages", version);
    }
    call.captures = std::move(captures);
    try {
      co_return co_await route.handler(call);
    } catch (const failure::StoreFailure& fault) {
      // The exception's own text goes to the log only; the client's answer is made from the
      // failure's kind alone.
      failure::log(failure::Kind::store_unavailable, call.route(), fault.what());
      co_return failed(failure::said(failure::Kind::store_unavailable), route.form, version);
    } catch (const std::exception& fault) {
      failure::log(failure::Kind::internal, call.route(), fault.what());
      co_return failed(failure::said(failure::Kind::internal), route.form, version);
    }
  }
  if (!served.empty()) {
    Response refused = error_answer(405, "method", "this address does not take that method", version);
    refused.set(http::field::allow, allow_of(served));
    co_return refused;
  }
  // Files come after the routes, so a route hides a file at the same path, and a path that only
  // has a POST route answers GET with 405 even if such a file exists.
  if (wanted == http::verb::get && files_) {
    if (auto file = files_(call)) co_return std::move(*file);
  }
  if (call.target.path.rfind("/api/", 0) == 0) {
    co_return error_answer(404, "not_found", "no such thing in the API", version);
  }
  co_return failed(failure::Said{404, "not_found", "There is nothing at this address.", 0}, Form::page, version);
}

}  // namespace http_server
