#pragma once

#include "server/store/postgresql/postgresql_connection.h"

namespace store::postgresql {

// Brings the database's schema to schema_version in one transaction, under an
// advisory lock, so that several servers starting at once migrate it once.
// Throws when the database is from a newer server. A read-only database (a
// read replica) is only checked to be at this version.
void migrate(Connection& connection);

}  // namespace store::postgresql
