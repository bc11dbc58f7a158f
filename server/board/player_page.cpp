/*
 * Builds a player's page as one string from a finished PlayerRead, without touching the store.
 * Three tables follow one another, for bests, runs and dailies, and share run_cells for the
 * columns they have in common. The runs and the dailies are paged apart, yet each page link
 * carries both offsets, so that moving in one list leaves the other where it was. The ask must be
 * the one that produced the read, because the links are reckoned from its offsets and limit.
 */
#include "server/board/player_page.h"

#include <algorithm>

#include "server/board/board_choice.h"
#include "server/board/board_page.h"

namespace player_page {
namespace {

using board_choice::Choice;
using board_choice::Tab;
using board_page::escape;

// Only the address is escaped. The text goes in as HTML, which lets the pagers pass entities such
// as the arrows, so a caller with plain text from a player must escape it first.
std::string link(const std::string& address, const std::string& text) {
  return "<a href=\"" + escape(address) + "\">" + text + "</a>";
}

// The board that shows the run, opened at the player's row.
std::string board_of(Tab tab, const std::string& name, std::optional<std::int64_t> day = std::nullopt) {
  Choice choice;
  choice.tab = tab;
  choice.day = day;
  choice.me = name;
  return board_choice::address(choice) + "#me";
}

// These three cells must stay in the order Score, Lvl, Time of the table heads below. Time has the
// class "wide" here and in the heads, so that a style for it covers the whole column.
std::string run_cells(const store::Run& run) {
  return "<td class=\"score\">" + std::to_string(run.score) + "</td><td>" + std::to_string(run.level) +
         "</td><td class=\"wide\">" + board_page::length(run.game_seconds) + "</td>";
}

// Returns nothing for a board without a run, so the caller can append each row without asking.
// place_html is put in unescaped and may be a link, a dash or, for the daily, a date.
std::string best_row(const char* title, const std::optional<store::Run>& run, const std::string& place_html) {
  if (!run) return "";
  return "<tr><td class=\"name\">" + std::string(title) + "</td><td class=\"rank\">" + place_html + "</td>" +
         run_cells(*run) + "<td class=\"wide\">" + board_page::date(run->submitted) + "</td><td class=\"go\">" +
         board_page::watch_links(run->id) + "</td></tr>\n";
}

// Places count from 0 and ordinals from 1: place 0 is shown as 1ST. Without a place there is no
// row to open, so a dash stands in for the link.
std::string place_link(const std::optional<std::int64_t>& place, Tab tab, const std::string& name) {
  return place ? link(board_of(tab, name), board_page::ordinal(*place + 1)) : "-";
}

std::string bests(const board_read::PlayerRead& read) {
  const store::PlayerBests& best = read.bests;
  if (!best.witnessed && !best.recorded && !best.daily) return "<p class=\"empty\">No runs on any board yet.</p>\n";
  const std::string& name = read.player->name;
  std::string html =
      "<table><thead><tr><th class=\"name\">Board</th><th>Place</th><th>Score</th><th>Lvl</th>"
      "<th class=\"wide\">Time</th><th class=\"wide\">Date</th><th><span class=\"wide\">Replay</span></th></tr>"
      "</thead>\n<tbody>\n";
  html += best_row("Witnessed", best.witnessed, place_link(read.witnessed_place, Tab::witnessed, name));
  html += best_row("Recorded", best.recorded, place_link(read.recorded_place, Tab::recorded, name));
  // The run's own day is needed for the link, so a best daily without one gets no row. The Place
  // column shows that day instead of a rank.
  if (best.daily && best.daily->daily) {
    const std::int64_t day = *best.daily->daily;
    // Turns days since 1970 into milliseconds, which board_page::date takes: day 20000 becomes
    // 1,728,000,000,000 and reads 2024-10-04.
    html +=
        best_row("Best daily", best.daily, link(board_of(Tab::daily, name, day), board_page::date(day * 86'400'000)));
  }
  return html + "</tbody></table>\n<p class=\"quiet\">Places are among each player's best, all time.</p>\n";
}

// Gives HTML, not text: the markup is added here and only the note is escaped, so the caller must
// not escape the result again.
std::string what_run(const store::Run& run) {
  std::string text = std::string(store::to_text(run.board));
  if (run.daily) text += " daily";
  if (!run.ranked) text += " <span class=\"note\">(not ranked)</span>";
  if (!run.note.empty()) text += "<br><span class=\"quiet\">" + escape(run.note) + "</span>";
  return text;
}

// An empty string means no link that way. When just one is missing, an empty span takes its place,
// so the block keeps two children in the same order.
std::string pager(const std::string& newer, const std::string& older) {
  if (newer.empty() && older.empty()) return "";
  return "<div class=\"pages\">" + (newer.empty() ? "<span></span>" : newer) +
         (older.empty() ? "<span></span>" : older) + "</div>\n";
}

std::string runs(const board_read::PlayerRead& read, const board_read::PlayerAsk& ask) {
  const std::string& name = read.player->name;
  // An offset above 0 means the reader has paged past the last run, which is not the same as a
  // player without any.
  if (read.runs.empty())
    return "<p class=\"empty\">" + std::string(ask.offset ? "No older runs." : "No runs yet.") + "</p>\n";
  std::string html =
      "<table><thead><tr><th class=\"when\">Date</th><th class=\"name\">Board</th><th>Score</th><th>Lvl</th>"
      "<th class=\"wide\">Time</th><th><span class=\"wide\">Replay</span></th></tr></thead>\n<tbody>\n";
  for (const store::Run& run : read.runs) {
    html += "<tr><td class=\"when\">" + board_page::date(run.submitted) + "</td><td class=\"name\">" + what_run(run) +
            "</td>" + run_cells(run) + "<td class=\"go\">" + board_page::watch_links(run.id) + "</td></tr>\n";
  }
  html += "</tbody></table>\n";
  // Stops at 0 when the offset is smaller than a page: offset 30 with a limit of 50 goes to 0, not
  // to -20. The type is spelled out because std::max cannot deduce one from an int and an int64.
  const std::string newer =
      ask.offset > 0
          ? link(address(name, std::max<std::int64_t>(0, ask.offset - ask.limit), ask.daily_offset), "&#9664; Newer")
          : "";
  const std::string older =
      read.more_runs ? link(address(name, ask.offset + ask.limit, ask.daily_offset), "Older &#9654;") : "";
  return html + pager(newer, older);
}

std::string dailies(const board_read::PlayerRead& read, const board_read::PlayerAsk& ask) {
  const std::string& name = read.player->name;
  if (read.dailies.empty()) {
    return "<p class=\"empty\">" + std::string(ask.daily_offset ? "No earlier days." : "No daily games yet.") +
           "</p>\n";
  }
  std::string html =
      "<table><thead><tr><th class=\"when\">Day</th><th>Place</th><th>Score</th><th>Lvl</th>"
      "<th class=\"wide\">Time</th><th><span class=\"wide\">Replay</span></th></tr></thead>\n<tbody>\n";
  for (const store::DailyResult& result : read.dailies) {
    // The rank is printed as it comes, without the + 1 of place_link, so DailyResult counts ranks
    // from 1.
    html += "<tr><td class=\"name\">" +
            link(board_of(Tab::daily, name, result.day), board_page::date(result.day * 86'400'000)) +
            "</td><td class=\"rank\">" + board_page::ordinal(result.rank) + "</td>" + run_cells(result.run) +
            "<td class=\"go\">" + board_page::watch_links(result.run.id) + "</td></tr>\n";
  }
  html += "</tbody></table>\n";
  const std::string later =
      ask.daily_offset > 0 ? link(address(name, ask.offset, std::max<std::int64_t>(0, ask.daily_offset - ask.limit)),
                                  "&#9664; Later days")
                           : "";
  const std::string earlier =
      read.more_dailies ? link(address(name, ask.offset, ask.daily_offset + ask.limit), "Earlier days &#9654;") : "";
  return html + pager(later, earlier);
}

}  // namespace

std::string address(const std::string& name, std::int64_t offset, std::int64_t daily_offset) {
  std::string out = board_choice::player_address(name);
  // The first parameter takes '?' unless the player's address already has one, and later ones take
  // '&': offsets 50 and 20 give "?offset=50&daily_offset=20". An offset of 0 is left out, so the
  // first page has one plain address.
  char joint = out.find('?') == std::string::npos ? '?' : '&';
  if (offset > 0) {
    // The std::string matters: a char plus a bare literal would be pointer arithmetic, not joined
    // text.
    out += joint + std::string("offset=") + std::to_string(offset);
    joint = '&';
  }
  if (daily_offset > 0) out += joint + std::string("daily_offset=") + std::to_string(daily_offset);
  return out;
}

std::string render(const board_read::PlayerRead& read, const board_read::PlayerAsk& ask) {
  // Dereferenced unchecked, here and in the tables: the caller must answer an unknown name before
  // it renders.
  const std::string& name = read.player->name;
  std::string html =
      board_page::head(name + ": Gulpquest") + "<h1 class=\"player\">" + escape(name) + "<small>Player</small></h1>\n";
  // The daily link is given no day, unlike those in the tables, which name the day of their run.
  html += "<nav>" + link(board_of(Tab::witnessed, name), "Witnessed board") +
          link(board_of(Tab::daily, name), "Today's daily") + link(board_of(Tab::recorded, name), "Recorded board") +
          "</nav>\n";
  html += "<h2>Best runs</h2>\n" + bests(read);
  html += "<h2>Runs, newest first</h2>\n" + runs(read, ask);
  html += "<h2>Daily results</h2>\n" + dailies(read, ask);
  return html + board_page::foot();
}

}  // namespace player_page
