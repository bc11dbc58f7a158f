/*
 * Maps a request path to a file by checking its characters, appending it to the folder and opening
 * what it finds there. Each failure gives nullopt, with no word of which check failed.
 */
#include "server/static_files.h"

#include <sys/stat.h>

#include <string_view>

namespace static_files {
namespace {

std::string_view type_of(std::string_view path) {
  // The last dot decides, so "/app.min.js" is taken as "js". A path without a dot, or with an
  // ending not listed, falls through to plain bytes.
  const std::size_t dot = path.rfind('.');
  const std::string_view ending = dot == std::string_view::npos ? "" : path.substr(dot + 1);
  if (ending == "html") return "text/html; charset=utf-8";
  if (ending == "js" || ending == "mjs") return "text/javascript";
  if (ending == "wasm") return "application/wasm";
  if (ending == "css") return "text/css";
  if (ending == "png") return "image/png";
  if (ending == "json" || ending == "webmanifest") return "application/manifest+json";
  if (ending == "svg") return "image/svg+xml";
  if (ending == "ico") return "image/x-icon";
  return "application/octet-stream";
}

// Only plain names of the page: letters, digits, '-', '_', '.' and '/',
// no segment that starts with a dot.
bool plain(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  char before = '/';
  for (const char c : path) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.' || c == '/';
    // Refusing a dot right after a slash stops "/../x" and "/.hidden" alike, while "/a..b" passes,
    // since its dots follow a letter or another dot.
    if (!allowed || (before == '/' && c == '.')) return false;
    before = c;
  }
  return true;
}

}  // namespace

std::optional<http_server::FileResponse> answer(const std::string& folder, const std::string& target,
                                                unsigned version) {
  std::string wanted(target);
  if (wanted == "/") wanted = "/index.html";
  // An empty folder must end here, or the path alone would be looked up from the file system's
  // root.
  if (folder.empty() || !plain(wanted)) return std::nullopt;
  const std::string file = folder + wanted;
  struct stat info {};
  // A directory such as "/icons/" exists but is no regular file, so it gets no answer.
  if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  boost::beast::error_code error;
  http_server::FileResponse response{boost::beast::http::status::ok, version};
  response.body().open(file.c_str(), boost::beast::file_mode::scan, error);
  if (error) return std::nullopt;
  response.set(boost::beast::http::field::content_type, type_of(wanted));
  // The page checks for a newer copy; its service worker keeps it offline.
  response.set(boost::beast::http::field::cache_control, "no-cache");
  return response;
}

}  // namespace static_files
