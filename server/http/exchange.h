// What one request is, and what its answer may be, for every route.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <string>
#include <variant>
#include <vector>

#include "server/http/target.h"

struct App;

namespace http_server {

namespace beast = boost::beast;
namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using FileResponse = http::response<http::file_body>;
using Answer = std::variant<Response, FileResponse>;

// One request on its way through a route, on the I/O thread.
struct Call {
  App& app;
  Request& request;
  Target target;
  std::string client;                 // the address book's key
  std::vector<std::string> captures;  // the path's segments a route's '*' matched, in order
  unsigned version() const { return request.version(); }
  std::string route() const { return std::string(request.method_string()) + " " + target.path; }
};

}  // namespace http_server
