// /scores: the board as HTML, rendered by the server, so that it works
// without script and fits a phone. Every name is escaped.
#pragma once

#include <string>
#include <vector>

#include "server/store/store.h"

namespace board_page {

struct Table {
  std::string title;
  std::vector<store::Run> runs;
  bool ranked = true;  // false: shown, unranked (later daily tries)
};

struct Section {
  std::string title;
  std::string about;
  std::vector<Table> tables;
};

std::string escape(const std::string& text);
std::string render(const std::vector<Section>& sections);
// A page of one message, as the board's forms answer.
std::string message(const std::string& title, const std::string& body_html);

}  // namespace board_page
