/*
 * Checks the name, then the client's rate, and only then asks the store, so a bad name reaches
 * neither of the later steps.
 */
#include "server/players.h"

#include "server/app.h"
#include "server/names/names.h"
#include "server/tokens.h"

namespace players {

// The parameters are references kept across a suspension: what they refer to must outlive the
// coroutine, as route may be read after the store's answer.
threads::awaitable<Outcome> take(App& app, const std::string& client, const std::string& raw, std::string_view route) {
  // Names are kept normalised, and names that look alike are one name.
  const names::Checked checked = names::check(raw);
  if (!checked.fault.empty()) co_return BadName{checked.fault};
  const std::string name = checked.name;
  if (const int wait = app.addresses->submit(client)) co_return submission::TooMany{wait};
  const std::string token = tokens::fresh_token();
  try {
    // The job owns its copies of the name and the hash; the token itself stays out of it.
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
