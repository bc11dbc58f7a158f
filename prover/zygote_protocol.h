// Between the server's pool and a prover zygote, over a SOCK_SEQPACKET
// socket pair, one job at a time: the pool sends a Job with two
// descriptors (SCM_RIGHTS: the recording's read end, then the verdict's
// write end); the zygote forks a prover on them and answers `started`
// with its pid (or `not_started` with the errno), then `ended` with its
// wait status once it has reaped it.
#pragma once

#include <cstdint>

namespace zygote_protocol {

struct Job {
  std::uint8_t with_clock = 0;
};

enum class Kind : std::int32_t { started, not_started, ended };

struct Report {
  Kind kind = Kind::ended;
  std::int32_t value = 0;
};

}  // namespace zygote_protocol
