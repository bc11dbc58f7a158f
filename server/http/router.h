// The one route table: each route is a method, a path pattern ('*' stands
// for one segment, which the call's captures hold) and a handler. The
// router answers what no route does as HTTP says: 404 for an unknown path,
// 405 with Allow for a method the path does not serve, 501 for a method
// the server knows nothing of. HEAD is GET without the body (the
// connection drops it). A state-changing request from another site's page
// is refused, and every answer forbids framing.
//
// A handler's failure is answered by the one failure policy, in the form
// of its route (JSON for the API, a page for the board).
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>
#include <vector>

#include "server/failure.h"
#include "server/http/exchange.h"

namespace http_server {

using Handler = std::function<boost::asio::awaitable<Answer>(Call&)>;
enum class Form { api, page };

class Router {
 public:
  // Seconds a client must wait before the route takes its request; 0 to go
  // on. Asked once the header is in, so a refused body is never read.
  using Guard = std::function<int(const Call&)>;
  void add(http::verb method, std::string pattern, Form form, Handler handler, Guard guard = nullptr);
  // The answer to a request its header alone refuses (429), or nullopt.
  std::optional<Response> before_body(Call& call) const;
  // Answers GET requests no route matched (the page's files), or nullopt.
  void files(std::function<std::optional<FileResponse>(const Call&)> files) { files_ = std::move(files); }
  // The origin besides the server's own that may send state-changing requests.
  void allow_origin(std::string origin) { origin_ = std::move(origin); }
  // How a page route says a failure: the board's own look.
  void page_failures(std::function<std::string(const failure::Said&)> render) { page_failure_ = std::move(render); }

  boost::asio::awaitable<Answer> answer(Call& call) const;

 private:
  struct Route {
    http::verb method;
    std::vector<std::string> segments;
    Form form;
    Handler handler;
    Guard guard;
  };
  const Route* find(Call& call) const;
  Response failed(const failure::Said& said, Form form, unsigned version) const;

  std::vector<Route> routes_;
  std::function<std::optional<FileResponse>(const Call&)> files_;
  std::string origin_;
  std::function<std::string(const failure::Said&)> page_failure_;
};

// The answers every route shares.
Response json_answer(unsigned status, const std::string& body, unsigned version);
Response error_answer(unsigned status, const char* code, const std::string& why, unsigned version, int retry_after = 0);
Response page_answer(unsigned status, std::string html, unsigned version);
// Whether a browser sent this from a page of the server's own (or `origin`).
bool same_origin(const Request& request, const std::string& origin);

}  // namespace http_server
