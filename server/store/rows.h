// What both engines share in reading their rows.
#pragma once

#include <string>

#include "server/store/store.h"

namespace store {

// The board a row holds; any text but the two is a fault of the store, thrown.
Board stored_board(const std::string& text);

// The identity a new run is kept under: its own, or its hash when it has none.
inline const std::string& identity_of(const NewRun& run) { return run.identity.empty() ? run.hash : run.identity; }

}  // namespace store
