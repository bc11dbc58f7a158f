#include "server/board/board_page.h"

#include <cstdio>

#include "server/submission.h"

namespace board_page {
namespace {

const char* const head = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%s</title>
<link rel="icon" type="image/svg+xml" href="/favicon.svg">
<link rel="icon" type="image/png" sizes="32x32" href="/favicon.png">
<style>
body { background: #000; color: #aaa; font: 16px/1.4 monospace; margin: 0 auto; max-width: 60em; padding: 0.5em; }
h1 { color: #5ff; } h2 { color: #ff5; } h3 { color: #fff; }
a { color: #5f5; }
table { border-collapse: collapse; width: 100%%; margin-bottom: 1em; }
th, td { padding: 0.2em 0.4em; text-align: right; border-bottom: 1px solid #333; }
th:nth-child(2), td:nth-child(2) { text-align: left; word-break: break-all; }
.empty { color: #555; }
form { margin: 0.5em 0 1em; }
input, button { font: inherit; }
@media (max-width: 40em) { .wide { display: none; } body { font-size: 14px; } }
</style>
</head>
<body>
)";

std::string format_head(const std::string& title) {
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, head, escape(title).c_str());
  return buffer;
}

std::string length(double seconds) {
  const long whole = static_cast<long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string row(const store::Run& run, const std::string& rank) {
  const std::string id = std::to_string(run.id);
  return "<tr><td>" + rank + "</td><td>" + escape(run.name) + "</td><td>" + std::to_string(run.score) + "</td><td>" +
         std::to_string(run.level) + "</td><td class=\"wide\">" + length(run.game_seconds) +
         "</td><td class=\"wide\">" + submission::iso_time(run.submitted).substr(0, 10) +
         "</td><td><a href=\"/?watch=" + id + "\">Watch</a> <a href=\"/api/v1/runs/" + id +
         "/recording\" download>Download</a></td></tr>\n";
}

std::string table(const Table& table) {
  std::string html = "<h3>" + escape(table.title) + "</h3>\n";
  if (table.runs.empty()) return html + "<p class=\"empty\">No runs yet.</p>\n";
  html +=
      "<table><tr><th>Rank</th><th>Name</th><th>Score</th><th>Level</th><th class=\"wide\">Length</th>"
      "<th class=\"wide\">Date</th><th></th></tr>\n";
  int rank = 0;
  for (const store::Run& run : table.runs) html += row(run, table.ranked ? std::to_string(++rank) : "-");
  return html + "</table>\n";
}

const char* const forms = R"(<h2>Submit a recording</h2>
<p>Play with <code>gulpquest --record game.rec</code>, then send the file here with the token you got for your
name, or with <code>curl -H "Authorization: Bearer TOKEN" --data-binary @game.rec URL/api/v1/runs</code>.</p>
<form method="post" action="/scores/runs" enctype="multipart/form-data">
<label>Token <input name="token" size="40" required autocomplete="current-password"></label>
<label>Recording <input type="file" name="recording" required></label>
<button>Submit</button>
</form>
<h2>Take a name</h2>
<form method="post" action="/scores/players">
<label>Name <input name="name" maxlength="24" required></label>
<button>Take it</button>
</form>
<p><a href="/">Play Gulpquest</a></p>
)";

}  // namespace

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string render(const std::vector<Section>& sections) {
  std::string html = format_head("Gulpquest: the board") + "<h1>Gulpquest: the board</h1>\n";
  for (const Section& section : sections) {
    html += "<h2>" + escape(section.title) + "</h2>\n<p>" + escape(section.about) + "</p>\n";
    for (const Table& part : section.tables) html += table(part);
  }
  return html + forms + "</body>\n</html>\n";
}

std::string message(const std::string& title, const std::string& body_html) {
  return format_head(title) + "<h1>" + escape(title) + "</h1>\n" + body_html +
         "<p><a href=\"/scores\">The board</a></p>\n</body>\n</html>\n";
}

}  // namespace board_page
