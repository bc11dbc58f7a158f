#pragma once

#include "server/store/sqlite/sqlite_connection.h"

namespace store::sqlite {

// Brings the file's schema to schema_version, once, whichever connection of
// whichever server comes first (the others wait on its write lock). Throws
// when the file is from a newer server.
void migrate(Connection& connection);

}  // namespace store::sqlite
