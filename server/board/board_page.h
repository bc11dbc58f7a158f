// /scores: the boards as HTML, rendered by the server, so that it works
// without script and fits a phone: the top of each board, or one board in
// pages; the boards, the periods and the pages are plain links; each
// player's best run or every run; a form that finds a player's rank. Every
// name is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/board/board_choice.h"
#include "server/board/board_read.h"

namespace board_page {

struct Table {
  board_choice::Tab tab;
  board_read::BoardRead read;
};

struct View {
  board_choice::Choice choice;
  std::int64_t day = 0;       // the daily's day
  std::int64_t today = 0;     // days since 1970, UTC
  std::vector<Table> tables;  // the board's, or the top of each board
};

// How many rows of each board the page of every board shows.
inline constexpr int top_rows = 10;

std::string render(const View& view);

// What every page of the board shares.
std::string escape(const std::string& text);
std::string head(const std::string& title);  // from the doctype to <body>
std::string foot();                          // from the links home to </html>
// A page of one message, as the board's forms answer.
std::string message(const std::string& title, const std::string& body_html);
// The form that sends a recording; with a name and key filled in once a
// name is taken, so that the browser may keep them.
std::string submit_form(const std::string& name = "", const std::string& key = "");

// Pieces of a row.
std::string ordinal(std::int64_t place);  // 1ST, 2ND, 3RD, 4TH, 11TH, 21ST
std::string length(double seconds);       // m:ss
std::string date(std::int64_t unix_ms);   // YYYY-MM-DD, UTC
std::string watch_links(std::int64_t id);

}  // namespace board_page
