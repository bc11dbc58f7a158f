// Where the pool was: the server's code includes it from here until it
// names server/provers/pool.h.
#pragma once

#include "server/provers/pool.h"
