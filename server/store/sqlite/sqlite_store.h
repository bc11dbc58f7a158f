#pragma once

#include <memory>
#include <string>

#include "server/store/store.h"

namespace store::sqlite {

// The SQLite engine over the file at path (made when missing).
std::unique_ptr<Store> open_store(const std::string& path);

}  // namespace store::sqlite
