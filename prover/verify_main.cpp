// gulpquest-verify: proves what a recording shows. Reads one recording on
// standard input, replays it headless to its end and writes one line of
// JSON (verdict.h) on standard output: the best game the recording
// finished, or why it proves nothing. Each recording is replayed by a
// process of its own, under limits, so a hostile file costs at most those.
//
//   gulpquest-verify [--clock] [--cpu S] [--memory BYTES] < recording
//   gulpquest-verify --zygote [--cpu S] [--memory BYTES]
//
// With --clock the verdict also holds the recorded clock at each line,
// for the server to set beside the times the lines reached it. With
// --zygote it serves the server's pool instead (zygote.h): the server
// starts one per prover slot, and each forks a prover per recording.

#include <cstdlib>
#include <cstring>

#include "prover/one_proof.h"
#include "prover/zygote.h"

int main(int argc, char** argv) {
  bool with_clock = false;
  bool as_zygote = false;
  one_proof::Limits limits;
  for (int at = 1; at < argc; ++at) {
    if (std::strcmp(argv[at], "--clock") == 0) with_clock = true;
    if (std::strcmp(argv[at], "--zygote") == 0) as_zygote = true;
    if (std::strcmp(argv[at], "--cpu") == 0 && at + 1 < argc) limits.cpu_seconds = std::atoi(argv[++at]);
    if (std::strcmp(argv[at], "--memory") == 0 && at + 1 < argc) limits.memory_bytes = std::atol(argv[++at]);
  }
  if (as_zygote) return zygote::serve(limits);
  return one_proof::run(limits, with_clock);
}
