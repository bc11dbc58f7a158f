// One recording proven by one prover process: the recording written to
// its standard input, its verdict read from its standard output within
// the wall time, and how it ended told as one of the three outcomes.
#pragma once

#include <string>

#include "prover/verdict.h"
#include "server/provers/limits.h"
#include "server/provers/zygote.h"

namespace provers {

// By a prover the zygote forks. A zygote found dead before the job is
// started again and the job goes on; one that dies holding the job is
// started again and the job is the server's failure.
verdict::Verdict prove_on(Zygote& zygote, const std::string& recording, bool with_clock, const Limits& limits);

// By a prover started with an exec of `program`, for the tools and tests
// that prove a few recordings without a pool.
verdict::Verdict run_prover(const std::string& program, const std::string& recording, bool with_clock,
                            const Limits& limits);

}  // namespace provers
