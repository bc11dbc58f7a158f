/*
 * Keeps one Sql for each distinct text, under a mutex, so threads asking for the same text share
 * one name.
 */
#include "server/store/reader.h"

#include <map>
#include <memory>
#include <mutex>

namespace store {

const Sql& sql(const std::string& text) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Sql>, std::less<>> made;
  std::lock_guard lock(mutex);
  auto found = made.find(text);
  if (found != made.end()) return *found->second;
  std::string sqlite_text = text;
  for (char& c : sqlite_text) {
    if (c == '$') c = '?';
  }
  // Numbered by the map's size: the first text is shared0, the next shared1.
  auto statement = std::make_unique<Sql>(Sql{"shared" + std::to_string(made.size()), text, sqlite_text});
  return *made.emplace(text, std::move(statement)).first->second;
}

}  // namespace store
