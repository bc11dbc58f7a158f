/*
 * Picks the engine for a store URL by its scheme, and turns names and boards into the text the
 * stores use. board_from_text reverses to_text and answers nullopt for an unknown word;
 * stored_board builds on it for callers to whom such a word is an error, and throws.
 */
#include <stdexcept>

#include "server/names/names.h"
#include "server/store/postgresql/postgresql_store.h"
#include "server/store/rows.h"
#include "server/store/sqlite/sqlite_store.h"
#include "server/store/store.h"

namespace store {

std::string name_key(const std::string& name) { return names::key(name); }

std::string_view to_text(Board board) { return board == Board::witnessed ? "witnessed" : "recorded"; }

std::optional<Board> board_from_text(std::string_view text) {
  if (text == "recorded") return Board::recorded;
  if (text == "witnessed") return Board::witnessed;
  return std::nullopt;
}

Board stored_board(const std::string& text) {
  if (auto board = board_from_text(text)) return *board;
  throw std::runtime_error("store: a run on an unknown board \"" + text + "\"");
}

std::unique_ptr<Store> open(const std::string& url) {
  const std::string sqlite = "sqlite:";
  if (url.starts_with(sqlite)) {
    if (url.size() == sqlite.size()) throw std::runtime_error("store: \"sqlite:\" names no file");
    // "sqlite:games.db" opens games.db: the rest is passed on as it stands, while PostgreSQL gets
    // its whole URI.
    return sqlite::open_store(url.substr(sqlite.size()));
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return postgresql::open_store(url);
  // Only the scheme is told: a URI may carry a password.
  throw std::runtime_error("store: \"" + url.substr(0, url.find(':')) +
                           "\" is no store; give sqlite:PATH or a postgresql:// URI");
}

}  // namespace store
