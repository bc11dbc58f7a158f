/*
 * Turns the command line into an Options: the defaults are set first, then each option overwrites
 * its own field, so the last of a repeated option wins. Reading stops at the first error, or at
 * --help or --version, and the words after it are not looked at. Nothing here prints, exits or
 * opens what a value names, so the caller has to look at help, version and error before it uses
 * the other fields.
 */
#include "server/options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace server_options {
namespace {

// The whole text must be the number: from_chars refuses an empty text, a leading space or "+" and
// a value too big for int, and the test of end refuses "80x". On failure out is left as it was, so
// a default stays in place.
bool number(std::string_view text, int lowest, int highest, int& out) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return false;
  out = value;
  return true;
}

// Splits at the last colon, so that "[::1]:8080" gives host "::1" and port 8080, while ":8080" is
// refused for want of a host. The host is only copied, not resolved. Port 0 is accepted, with
// which the system picks a free port at binding.
bool listen_on(std::string_view text, Options& options) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int port = 0;
  if (!number(text.substr(colon + 1), 0, 65535, port)) return false;
  options.host = std::string(host);
  options.port = static_cast<unsigned short>(port);
  return true;
}

// A variable that is set but empty counts as unset. "/.local/share" is added only to the fallback,
// since + binds tighter than the conditional: HOME=/home/u gives
// sqlite:/home/u/.local/share/gulpquest/scores.sqlite. With neither variable the path is relative
// to the working directory.
std::string default_db() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string folder = data && *data ? std::string(data) : std::string(home && *home ? home : ".") + "/.local/share";
  return "sqlite:" + folder + "/gulpquest/scores.sqlite";
}

}  // namespace

// The defaults shown are typed by hand: one changed in Options or provers::Limits has to be
// changed here too.
std::string usage() {
  return "Usage: gulpquest-server [OPTIONS]\n"
         "Serves the Gulpquest page and a scoreboard that ranks only what a replay of each recording proves.\n"
         "\n"
         "  --listen HOST:PORT   where to listen (127.0.0.1:8080)\n"
         "  --db sqlite:PATH     keep the scores in an SQLite file (the default: $XDG_DATA_HOME/gulpquest/\n"
         "                       scores.sqlite)\n"
         "  --db postgresql://...  keep them in PostgreSQL (a libpq connection URI); several servers may\n"
         "                       share one\n"
         "  --web DIR            the page's folder (the built page by default)\n"
         "  --workers N          recordings replayed at once (the cores by default)\n"
         "  --submit-rate N      submits a minute from one address (60; 0 for no limit)\n"
         "  --connections-per-address N  connections one address may hold at once (64; 0 for no limit)\n"
         "  --origin URL         a page origin besides the server's own that may post forms, send runs\n"
         "                       and play witnessed games\n"
         "  --live redis://HOST:PORT  share the games in play and their lines with every server on that Redis,\n"
         "                       so that a game played on one is watched on any\n"
         "  --access-log FILE    one line a request, appended to FILE (- for standard output); none by default\n"
         "  --prover-seconds N   the wall time one proof may take before its prover is killed (60)\n"
         "  --help, --version\n"
         "\n"
         "SIGTERM or SIGINT: takes no new request, finishes what it has acknowledged and ends with 0.\n"
         "The API is in docs/server-api.md; submit a recording with\n"
         "  curl -H \"Authorization: Bearer $TOKEN\" --data-binary @game.rec http://HOST:PORT/api/v1/runs\n";
}

Options parse(int argc, char** argv) {
  Options options;
  options.db = default_db();
#ifdef GULPQUEST_WEB_DIR
  options.web = GULPQUEST_WEB_DIR;
#endif
  // hardware_concurrency may return 0 when the count is not known; there is then one worker.
  options.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int at = 1; at < argc; ++at) {
    const std::string_view word = argv[at];
    if (word == "--help") {
      options.help = true;
      return options;
    }
    if (word == "--version") {
      options.version = true;
      return options;
    }
    // A new option with a value must be named here as well as handled below, or it is refused as
    // unknown.
    const bool takes_value = word == "--listen" || word == "--db" || word == "--web" || word == "--workers" ||
                             word == "--submit-rate" || word == "--connections-per-address" || word == "--origin" ||
                             word == "--access-log" || word == "--prover-seconds" || word == "--live";
    if (!takes_value) {
      options.error = "unknown option " + std::string(word);
      return options;
    }
    if (at + 1 >= argc) {
      options.error = std::string(word) + " needs a value";
      return options;
    }
    // Steps past the value, so it is not read as an option in the next round, even when it begins
    // with "--".
    const std::string_view value = argv[++at];
    bool good = true;
    if (word == "--listen") good = listen_on(value, options);
    if (word == "--db") {
      options.db = std::string(value);
      options.db_given = true;
      // Only the prefix is checked here; a bad path or URI shows when the store is opened.
      good =
          value.rfind("sqlite:", 0) == 0 || value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0;
    }
    if (word == "--web") {
      options.web = std::string(value);
      options.web_given = true;
    }
    if (word == "--workers") good = number(value, 1, 1024, options.workers);
    if (word == "--submit-rate") good = number(value, 0, 1000000, options.submit_rate);
    if (word == "--connections-per-address") good = number(value, 0, 1000000, options.connections_per_address);
    if (word == "--origin") options.origin = std::string(value);
    if (word == "--live") {
      options.live = std::string(value);
      good = value.rfind("redis://", 0) == 0;
    }
    if (word == "--access-log") options.access_log = std::string(value);
    if (word == "--prover-seconds") good = number(value, 1, 3600, options.prover_seconds);
    // A refused --db or --live value is already in its field by now, so Options with an error must
    // not be used.
    if (!good) {
      options.error = "bad value for " + std::string(word) + ": " + std::string(value);
      return options;
    }
  }
  return options;
}

}  // namespace server_options
