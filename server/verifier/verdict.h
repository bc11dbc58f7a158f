// Where the verdict was: the server's code includes it from here until it
// names prover/verdict.h.
#pragma once

#include "prover/verdict.h"
