#pragma once

#include <memory>
#include <string>

#include "server/store/store.h"

namespace store::postgresql {

// The PostgreSQL engine over the database a libpq URI names.
std::unique_ptr<Store> open_store(const std::string& url);

}  // namespace store::postgresql
