// The zygote: a prover process the server starts once, before it opens
// anything, which never replays a game itself. For each job it forks a
// prover that takes over the job's two pipes as its standard input and
// output and then lives as one_proof::run says, so each recording still
// has a fresh process of its own, without the cost of an exec.
#pragma once

#include "prover/one_proof.h"

namespace zygote {

// Serves the pool on standard input (zygote_protocol.h) until the pool
// goes away. The status to end with.
int serve(const one_proof::Limits& limits);

}  // namespace zygote
