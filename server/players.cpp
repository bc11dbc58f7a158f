#include "server/players.h"

#include "server/app.h"
#include "server/tokens.h"

namespace players {

std::string name_fault(const std::string& name) {
  if (name.empty()) return "the name is empty";
  std::size_t characters = 0;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "the name holds a control character";
    if ((c & 0xC0) != 0x80) ++characters;
  }
  // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
      return "the name holds a control character";
    }
  }
  if (characters > 24) return "the name is longer than 24 characters";
  return "";
}

threads::awaitable<Outcome> take(App& app, const std::string& client, const std::string& name, std::string_view route) {
  if (const std::string why = name_fault(name); !why.empty()) co_return BadName{why};
  if (const int wait = app.addresses->submit(client)) co_return submission::TooMany{wait};
  const std::string token = tokens::fresh_token();
  try {
    auto add = [name, hash = tokens::hash(token)](store::Store& store) {
      return store.add_player(name, hash).has_value();
    };
    const bool added = co_await app.store.run(std::move(add));
    if (!added) co_return NameTaken{};
  } catch (const std::exception& fault) {
    failure::log(failure::Kind::store_unavailable, route, fault.what());
    co_return submission::Failed{failure::Kind::store_unavailable};
  }
  co_return Taken{name, token};
}

}  // namespace players
