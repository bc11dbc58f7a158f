/*
 * Builds the board's HTML pages as strings, from a View holding the choice, the days and the
 * tables already read; nothing here asks the store. render() lays out the page: tabs, then one
 * board or all of them, then the forms. Links are made by changing a copy of the current choice
 * and writing its address, so the settings not changed carry over. Text from users goes through
 * escape() on its way into the HTML. The `marked` flag passes from table to table so that the id
 * "me" is given once a page.
 */
#include "server/board/board_page.h"

#include <algorithm>
#include <cstdio>

#include "server/submission.h"

namespace board_page {
namespace {

using board_choice::Choice;
using board_choice::Tab;

// The look of an arcade's board: black, bright letters, each rank in its
// colour, the best three in gold, silver and bronze. Narrow screens lose the
// length and the date.
const char* const style = R"(:root { color-scheme: dark; }
body { background: #000; color: #ccc; font: 16px/1.35 "DejaVu Sans Mono", ui-monospace, monospace; margin: 0 auto;
  max-width: 52em; padding: 0.5em 0.6em 2em; }
h1 { color: #ff5; text-align: center; text-transform: uppercase; letter-spacing: 0.2em; font-size: 1.7em;
  margin: 0.3em 0 0.2em; text-shadow: 0 0 8px #f80; word-break: break-word; }
h1 small { display: block; color: #5ff; font-size: 0.45em; letter-spacing: 0.35em; text-shadow: 0 0 6px #0aa; }
h2 { color: #5ff; text-transform: uppercase; letter-spacing: 0.15em; font-size: 1.05em; margin: 1.4em 0 0.4em;
  border-bottom: 2px solid #055; }
a { color: #5f5; }
h2 a { color: inherit; text-decoration: none; }
h2 a::after { content: " \25B6"; font-size: 0.8em; }
p { margin: 0.4em 0; }
.about { text-align: center; color: #888; font-size: 0.9em; }
nav { display: flex; flex-wrap: wrap; justify-content: center; gap: 0.35em; margin: 0.45em 0; }
nav a { color: #aaa; text-decoration: none; text-transform: uppercase; letter-spacing: 0.06em; padding: 0.3em 0.65em;
  border: 2px solid #333; border-radius: 0.3em; }
nav a:hover, nav a:focus { border-color: #888; color: #fff; }
nav a[aria-current] { color: #000; background: #ff5; border-color: #ff5; font-weight: bold; }
nav.boards a[aria-current] { background: #5ff; border-color: #5ff; }
nav.views a { font-size: 0.85em; padding: 0.2em 0.5em; }
nav.views a[aria-current] { background: #f5f; border-color: #f5f; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
th { color: #f5f; font-weight: normal; text-transform: uppercase; letter-spacing: 0.08em; font-size: 0.85em;
  border-bottom: 2px solid #505; }
th, td { padding: 0.28em 0.35em; text-align: right; white-space: nowrap; }
td.name, th.name { text-align: left; white-space: normal; word-break: break-word; }
td.when, th.when { text-align: left; }
h1.player { text-transform: none; } h1.player small { text-transform: uppercase; }
td.name a { color: inherit; text-decoration: none; }
td.name a:hover, td.name a:focus { text-decoration: underline; }
tbody tr:nth-child(6n+1) { color: #f55; } tbody tr:nth-child(6n+2) { color: #fa5; }
tbody tr:nth-child(6n+3) { color: #ff5; } tbody tr:nth-child(6n+4) { color: #5f5; }
tbody tr:nth-child(6n+5) { color: #5ff; } tbody tr:nth-child(6n) { color: #f5f; }
tbody tr.gold { color: #ffd700; text-shadow: 0 0 6px #a80; } tbody tr.silver { color: #e0e0e0; }
tbody tr.bronze { color: #e8955a; }
td.score { font-weight: bold; }
td.rank { font-weight: bold; }
tr.me td { background: #223; } tr.me td.rank::before { content: "\25B6 "; color: #fff; }
tr.me td.name { text-decoration: underline; }
td.go a { color: #5f5; }
.empty { color: #666; text-align: center; padding: 1em; }
.note { color: #fa5; }
.quiet { color: #777; font-size: 0.85em; }
.pages { display: flex; justify-content: space-between; align-items: center; gap: 0.5em; margin: 0.6em 0; }
.pages a { text-transform: uppercase; }
.pages span { color: #888; font-size: 0.9em; }
form { margin: 0.5em 0 0.8em; display: flex; flex-wrap: wrap; align-items: center; gap: 0.4em 0.6em; }
label { display: flex; flex-wrap: wrap; align-items: center; gap: 0.3em; }
input, button, select { font: inherit; }
select { background: #111; color: #eee; border: 1px solid #555; border-radius: 0.25em; }
.more { text-align: right; margin: 0.2em 0 0; }
input { background: #111; color: #eee; border: 1px solid #555; border-radius: 0.25em; padding: 0.2em 0.4em;
  max-width: 100%; }
button { background: #ff5; color: #000; border: 0; border-radius: 0.25em; padding: 0.25em 0.8em; font-weight: bold;
  text-transform: uppercase; }
.key-note { flex-basis: 100%; color: #fa5; font-size: 0.9em; }
code { color: #fff; word-break: break-all; }
footer { margin-top: 2em; text-align: center; }
@media (max-width: 40em) {
  body { font-size: 14px; padding: 0.4em 0.3em 2em; }
  .wide { display: none; }
  h1 { font-size: 1.35em; letter-spacing: 0.12em; }
  nav a { font-size: 0.85em; letter-spacing: 0; padding: 0.3em 0.45em; }
  th, td { padding: 0.3em 0.2em; }
}
)";

// Returns the whole attribute with its leading space, or nothing, so it can follow "<tr" directly.
// Place 1 of the marked player gives class="gold me". Place 0 stands for an unranked row and earns
// no medal.
std::string row_class(std::int64_t place, bool mine) {
  std::string kind = place == 1 ? "gold" : place == 2 ? "silver" : place == 3 ? "bronze" : "";
  if (mine) kind += kind.empty() ? "me" : " me";
  return kind.empty() ? "" : " class=\"" + kind + "\"";
}

// Takes the choice by value, so `change` works on a copy and the choice being shown stays as it
// is.
Choice with(Choice choice, auto change) {
  change(choice);
  return choice;
}

// The address is escaped because its "&" separators stand inside an attribute. `text` goes in as
// HTML, so that callers can pass entities such as the arrows; it must not carry a user's text
// unescaped.
std::string tab_link(const std::string& text, const Choice& to, bool current) {
  return "<a href=\"" + escape(board_choice::address(to)) + "\"" + (current ? " aria-current=\"page\"" : "") + ">" +
         text + "</a>";
}

// Moving to another tab opens its first page (or the marked player's).
Choice tab_of(const Choice& from) {
  // An offset counts rows of one list: 200 carried over to a shorter list could lie past its end.
  return with(from, [](Choice& c) { c.offset.reset(); });
}

// The day is dropped too, so the daily's tab leads to today's. The period, the runs setting and
// the marked player are kept. A null tab leads to the page of every board.
Choice board_choice_of(const Choice& from, std::optional<Tab> tab) {
  return with(tab_of(from), [&](Choice& c) {
    c.tab = tab;
    c.day.reset();
  });
}

const char* title(Tab tab) {
  switch (tab) {
    case Tab::witnessed:
      return "Witnessed";
    case Tab::daily:
      return "Today's daily";
    case Tab::recorded:
      break;
  }
  return "Recorded";
}

std::string board_tabs(const Choice& choice) {
  std::string html = "<nav class=\"boards\" aria-label=\"Boards\">";
  html += tab_link("All boards", board_choice_of(choice, std::nullopt), !choice.tab);
  // choice.tab is optional, and an empty one equals no tab, so on the page of every board only the
  // first link is current.
  for (const Tab tab : {Tab::witnessed, Tab::daily, Tab::recorded}) {
    html += tab_link(title(tab), board_choice_of(choice, tab), choice.tab == tab);
  }
  return html + "</nav>\n";
}

std::string period_tabs(const Choice& choice) {
  std::string html = "<nav class=\"periods\" aria-label=\"Periods\">";
  const std::pair<const char*, const char*> periods[] = {
      {"today", "Today"}, {"week", "This week"}, {"all", "All time"}};
  for (const auto& [period, text] : periods) {
    // The capture copies the pointer out of the structured binding, and the comparison is between
    // a string and the pointer's text, not between addresses.
    html += tab_link(text, with(tab_of(choice), [period = period](Choice& c) { c.period = period; }),
                     choice.period == period);
  }
  html += "</nav>\n<nav class=\"views\" aria-label=\"Runs\">";
  // The second row changes only the runs setting, so switching between best and every run keeps
  // the period picked above.
  html += tab_link("Best of each player", with(tab_of(choice), [](Choice& c) { c.best = true; }), choice.best);
  html += tab_link("Every run", with(tab_of(choice), [](Choice& c) { c.best = false; }), !choice.best);
  return html + "</nav>\n";
}

std::string day_tabs(const View& view) {
  auto to_day = [&](std::int64_t day) {
    return with(tab_of(view.choice), [&](Choice& c) {
      // Today is written as no day at all, so a saved link to it goes on meaning the current day.
      // Other days are fixed in the address.
      if (day == view.today) {
        c.day.reset();
      } else {
        c.day = day;
      }
    });
  };
  std::string html = "<nav class=\"periods\" aria-label=\"Days\">";
  // Day 0 is the earliest, so it has no link back; negative days could not be read from an address
  // anyway.
  if (view.day > 0) html += tab_link("&#9664; Day before", to_day(view.day - 1), false);
  // A day number times the milliseconds in a day: day 20000 is 1,728,000,000,000 ms.
  const std::string day = date(view.day * 86'400'000);
  html += tab_link(view.day == view.today ? "Today, " + day : day, to_day(view.day), true);
  // No link leads past today.
  if (view.day < view.today) html += tab_link("Day after &#9654;", to_day(view.day + 1), false);
  return html + "</nav>\n";
}

const char* about(Tab tab) {
  switch (tab) {
    case Tab::witnessed:
      return "Games the server watched as they were played, at their real pace.";
    case Tab::daily:
      return "The day's levels are the same for everyone; a player's first witnessed game of the day is ranked.";
    case Tab::recorded:
      break;
  }
  return "Games whose recordings replay to their scores, at any pace.";
}

// `rank` is the text shown and `place` the number that picks the colour; they are separate because
// a later try shows "-" with place 0. `first_mine` may be true for one row of a page only, since
// an id must be unique. The name is escaped twice over: percent-encoded within the link, and as
// HTML text within the cell.
std::string run_row(const store::Run& run, const std::string& rank, std::int64_t place, bool mine, bool first_mine) {
  return "<tr" + row_class(place, mine) + (first_mine ? " id=\"me\"" : "") + "><td class=\"rank\">" + rank +
         "</td><td class=\"name\"><a href=\"" + escape(board_choice::player_address(run.name)) + "\">" +
         escape(run.name) + "</a></td><td class=\"score\">" + std::to_string(run.score) + "</td><td>" +
         std::to_string(run.level) + "</td><td class=\"wide\">" + length(run.game_seconds) +
         "</td><td class=\"wide\">" + date(run.submitted) + "</td><td class=\"go\">" + watch_links(run.id) +
         "</td></tr>\n";
}

// The seven headings match the seven cells of run_row, in the same order and with the same "wide"
// columns, so a column added or hidden must change in both. The table body is left open for the
// caller's rows.
const char* const table_head =
    "<table><thead><tr><th>Rank</th><th class=\"name\">Name</th><th>Score</th><th>Lvl</th><th class=\"wide\">Time</th>"
    "<th class=\"wide\">Date</th><th><span class=\"wide\">Replay</span></th></tr></thead>\n<tbody>\n";

// False for every row when no player was looked up or found.
bool mine(const board_read::BoardRead& read, const store::Run& run) { return read.me && run.name == read.me->name; }

// The first of the marked player's rows is #me, where "find my rank" lands.
std::string runs_table(const board_read::BoardRead& read, bool& marked) {
  if (read.runs.empty()) {
    return "<p class=\"empty\">" +
           std::string(read.query.offset > 0 ? "No more runs here." : "No runs yet: be the first on the board.") +
           "</p>\n";
  }
  std::string html = table_head;
  for (std::size_t i = 0; i < read.runs.size(); ++i) {
    const store::Run& run = read.runs[i];
    // Counted from 1 across pages: at offset 50 the third row is place 53.
    const std::int64_t place = read.query.offset + static_cast<std::int64_t>(i) + 1;
    html += run_row(run, ordinal(place), place, mine(read, run), mine(read, run) && !marked);
    // Set after the row is written, so the player's first row still sees it unset and takes the
    // id, and later ones do not.
    marked = marked || mine(read, run);
  }
  return html + "</tbody></table>\n";
}

std::string later_table(const board_read::BoardRead& read) {
  if (read.later.empty()) return "";
  std::string html =
      "<h2>Later tries</h2>\n<p class=\"quiet\">Shown, not ranked: only a player's first daily game of the day "
      "counts.</p>\n" +
      std::string(table_head);
  // These rows may be highlighted as the player's, but do not take the id: the link to a rank must
  // land in the ranked table.
  for (const store::Run& run : read.later) html += run_row(run, "-", 0, mine(read, run), false);
  return html + "</tbody></table>\n";
}

std::string pages(const View& view, const board_read::BoardRead& read) {
  const std::int64_t offset = read.query.offset, size = read.query.limit;
  // A single page needs no links. With an offset above 0 the bar is kept even when few runs exist,
  // so that a page past the end still has a way back.
  if (read.total <= size && offset == 0) return "";
  auto at = [&](std::int64_t to) { return with(view.choice, [&](Choice& c) { c.offset = to; }); };
  std::string html = "<div class=\"pages\">";
  // The empty span holds the link's place: the bar spreads its children apart, and with two
  // instead of three the count would move to the side.
  html += offset > 0 ? "<a rel=\"prev\" href=\"" +
                           escape(board_choice::address(at(std::max<std::int64_t>(0, offset - size)))) +
                           "\">&#9664; Previous " + std::to_string(size) + "</a>"
                     : "<span></span>";
  // With 120 runs, 50 a page and offset 100, the 20 rows make this 120 and the text "101–120 of
  // 120". A page without rows says "none" instead of a range.
  const std::int64_t last = std::min(read.total, offset + static_cast<std::int64_t>(read.runs.size()));
  html += "<span>" +
          (read.runs.empty() ? std::string("none") : std::to_string(offset + 1) + "&ndash;" + std::to_string(last)) +
          " of " + std::to_string(read.total) + "</span>";
  // In that example 100 + 50 is not below 120, so there is no next link.
  html += offset + size < read.total ? "<a rel=\"next\" href=\"" + escape(board_choice::address(at(offset + size))) +
                                           "\">Next " + std::to_string(size) + " &#9654;</a>"
                                     : "<span></span>";
  return html + "</div>\n";
}

// What "find my rank" found on one board; `to` opens it at the row.
std::string found(const Choice& choice, const board_read::BoardRead& read, const Choice& to) {
  // Nothing is said unless a name was asked for. After that there are three outcomes: an unknown
  // name, a player without a run on this board, and a place.
  if (!choice.me) return "";
  if (!read.me) return "<p class=\"note\">No player is called " + escape(*choice.me) + ".</p>\n";
  // Shows the name as the store holds it, not as it was typed.
  const std::string name =
      "<a href=\"" + escape(board_choice::player_address(read.me->name)) + "\">" + escape(read.me->name) + "</a>";
  if (!read.place) return "<p class=\"note\">" + name + " has no run on this board yet.</p>\n";
  // The place is counted from 0, so 0 reads 1ST. The fragment comes after the whole query and
  // scrolls to the row with that id.
  return "<p class=\"note\">" + name + " is <a href=\"" + escape(board_choice::address(to)) + "#me\">" +
         ordinal(*read.place + 1) + "</a> here.</p>\n";
}

// Only the value is escaped, so `name` must be plain text from the code.
std::string hidden(const char* name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + escape(value) + "\">";
}

// On a board, its rank there; on the page of every board, the board chosen.
std::string find_form(const Choice& choice) {
  // A GET form replaces its action's query with its own fields, so the current choice has to
  // travel as hidden inputs. The offset is left out on purpose: with it, the page would be fixed
  // and not follow the player. The fragment stays on the address.
  std::string html = "<h2>Find my rank</h2>\n<form class=\"find\" method=\"get\" action=\"/scores#me\">";
  if (choice.tab) {
    html += hidden("board", board_choice::tab_text(*choice.tab));
  } else {
    html += "<label>Board <select name=\"board\">";
    for (const Tab tab : {Tab::witnessed, Tab::daily, Tab::recorded}) {
      html += "<option value=\"" + std::string(board_choice::tab_text(tab)) + "\">" + title(tab) + "</option>";
    }
    html += "</select></label>";
  }
  // Sends the same fields that address() would write. When the daily is picked from the list, the
  // period sent along does no harm, as the daily's query does not use it.
  if (choice.tab == Tab::daily) {
    if (choice.day) html += hidden("day", std::to_string(*choice.day));
  } else {
    html += hidden("period", choice.period);
    if (!choice.best) html += hidden("runs", "all");
  }
  return html + "<label>Name <input name=\"me\" size=\"16\" required autocomplete=\"username\" value=\"" +
         escape(choice.me.value_or("")) + "\"></label><button>Find</button></form>\n";
}

std::string one_board(const View& view) {
  // The view must hold at least one table here, as front() on an empty list is undefined.
  const Table& table = view.tables.front();
  // The tabs follow the table: the daily moves by days, the other boards by period and runs.
  std::string html = table.tab == Tab::daily ? day_tabs(view) : period_tabs(view.choice);
  html += "<p class=\"about\">" + std::string(about(table.tab)) + "</p>\n";
  // The choice may have no offset when the read went to the player's page by itself. Taking the
  // offset from the read makes the link open the page that holds the row.
  const Choice here = with(view.choice, [&](Choice& c) { c.offset = table.read.query.offset; });
  bool marked = false;
  // The page links stand both above and below the table. Only runs_table changes `marked`, so the
  // order in which the parts are worked out does not matter.
  html += found(view.choice, table.read, here) + pages(view, table.read) + runs_table(table.read, marked) +
          pages(view, table.read);
  return html + later_table(table.read);
}

std::string every_board(const View& view) {
  std::string html = period_tabs(view.choice);
  // One flag for all the tables: a player listed on several boards gets the id in the first of
  // them only.
  bool marked = false;
  for (const Table& table : view.tables) {
    // This choice has no offset, so the link opens the board's first page, or the marked player's
    // when a name was given.
    const Choice board = board_choice_of(view.choice, table.tab);
    // The date comes from today's number, not from the view's day, because the tops are shown with
    // the day left out of their links.
    html += "<h2><a href=\"" + escape(board_choice::address(board)) + "\">" + title(table.tab) +
            (table.tab == Tab::daily ? ", " + date(view.today * 86'400'000) : "") + "</a></h2>\n";
    html += "<p class=\"quiet\">" + std::string(about(table.tab)) + "</p>\n";
    html += found(view.choice, table.read, board) + runs_table(table.read, marked);
    // Offered only when the board has more runs than the rows above: with 10 shown of 37 it reads
    // "All 37".
    if (table.read.total > static_cast<std::int64_t>(table.read.runs.size())) {
      html += "<p class=\"more\"><a href=\"" + escape(board_choice::address(board)) + "\">All " +
              std::to_string(table.read.total) + " &#9654;</a></p>\n";
    }
  }
  return html;
}

// Fixed text with nothing from the request in it, so it is added without escaping.
const char* const name_form = R"(<h2>Take a name</h2>
<form method="post" action="/scores/players">
<label>Name <input name="name" maxlength="24" required autocomplete="username"></label>
<button>Take it</button>
<span class="key-note">You get a key for the name, shown once. The key is the only proof of the name: a lost key
cannot be replaced.</span>
</form>
)";

}  // namespace

// Works in text and in attributes quoted either way, as both quotes are replaced. One pass over
// the input means an ampersand just written is not escaped again: "<a&b>" becomes
// "&lt;a&amp;b&gt;". The bytes of UTF-8 letters match no case and pass unchanged. Text that is
// already HTML must not come through here, or its entities would show as typed.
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

// Takes the title as plain text and escapes it. The body is left open, so a page begun here must
// end with foot().
std::string head(const std::string& title) {
  return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escape(title) +
         "</title>\n<link rel=\"icon\" type=\"image/svg+xml\" href=\"/favicon.svg\">\n"
         "<link rel=\"icon\" type=\"image/png\" sizes=\"32x32\" href=\"/favicon.png\">\n<style>\n" +
         style + "</style>\n</head>\n<body>\n";
}

std::string foot() {
  return "<footer><a href=\"/scores\">The board</a> &middot; <a href=\"/\">Play Gulpquest</a></footer>\n"
         "</body>\n</html>\n";
}

// The title is plain text, escaped for both of its uses, but `body_html` is added as it is: the
// caller must have escaped whatever in it came from a user.
std::string message(const std::string& title, const std::string& body_html) {
  return head(title) + "<h1>" + escape(title) + "</h1>\n" + body_html + foot();
}

// Both values are put back into their fields, so the form can be shown again filled in. The
// multipart encoding is needed for the file: with a form's default encoding the browser would send
// its name and not its bytes. The key's field is called token in the request.
std::string submit_form(const std::string& name, const std::string& key) {
  return "<h2>Submit a recording</h2>\n<p>Play with <code>gulpquest --record game.rec</code>, then send the file "
         "here with your key, or with <code>curl -H \"Authorization: Bearer KEY\" --data-binary @game.rec "
         "URL/api/v1/runs</code>.</p>\n<form method=\"post\" action=\"/scores/runs\" "
         "enctype=\"multipart/form-data\">\n<label>Name <input name=\"name\" size=\"16\" autocomplete=\"username\" "
         "value=\"" +
         escape(name) +
         "\"></label>\n<label>Key <input type=\"password\" name=\"token\" size=\"32\" required "
         "autocomplete=\"current-password\" value=\"" +
         escape(key) +
         "\"></label>\n<span class=\"key-note\">Your key is the only proof of your name. Let your browser keep it "
         "(the name is for that); a lost key cannot be replaced.</span>\n<label>Recording <input type=\"file\" "
         "name=\"recording\" required></label>\n<button>Submit</button>\n</form>\n";
}

std::string ordinal(std::int64_t place) {
  const std::int64_t tens = place % 100, units = place % 10;
  // The teens are tested first, on the last two digits: 11 and 111 end in TH although their last
  // digit is 1, while 21 and 121 end in ST.
  const char* suffix = (tens >= 11 && tens <= 13) ? "TH"
                       : units == 1               ? "ST"
                       : units == 2               ? "ND"
                       : units == 3               ? "RD"
                                                  : "TH";
  return std::to_string(place) + suffix;
}

// The fraction is cut off, not rounded, and minutes do not turn into hours: 125.9 gives 2:05 and
// 3725 gives 62:05.
std::string length(double seconds) {
  const long whole = static_cast<long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The first ten characters of the ISO time are the date, as in 2024-01-31.
std::string date(std::int64_t unix_ms) { return submission::iso_time(unix_ms).substr(0, 10); }

// The id is a number, so it needs no escaping. The download sits in a "wide" span, which narrow
// screens hide, while the other two links remain.
std::string watch_links(std::int64_t id) {
  const std::string text = std::to_string(id);
  return "<a href=\"/?watch=" + text + "\">Watch</a> <a href=\"/runs/" + text +
         "\">Splits</a><span class=\"wide\"> <a href=\"/api/v1/runs/" + text +
         "/recording\" download>Download</a></span>";
}

std::string render(const View& view) {
  std::string html = head("Gulpquest: high scores") + "<h1>Gulpquest<small>High scores</small></h1>\n";
  html += board_tabs(view.choice);
  // The choice and the tables must agree: with a tab chosen only the first table is drawn, and
  // without one they all are, in the order given.
  html += view.choice.tab ? one_board(view) : every_board(view);
  html += find_form(view.choice) + submit_form() + name_form;
  return html + foot();
}

}  // namespace board_page
