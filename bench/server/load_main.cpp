// gulpquest-server-load: loads a gulpquest-server that it starts itself on
// loopback, with real recordings (gulpquest-make-recordings), and prints
// what the server costs. Every load is bounded in count and time.
//
//   gulpquest-server-load MODE --db DB --recordings DIR [OPTIONS]
//   MODE: proving-cost | submit-latency | witnessed | at-rest | attack

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "bench/server/load_modes.h"
#include "bench/server/server_watch.h"

namespace {

const char* const usage =
    "Usage: gulpquest-server-load MODE --db DB [--recordings DIR] [OPTIONS]\n"
    "  proving-cost    the same recordings proven by the bare gulpquest-prover and through the\n"
    "                  API, side by side: wall times and their ratio (--count N, --concurrency C)\n"
    "  submit-latency  an open-loop load of unique recordings: p50, p99 and max of a submit, and errors\n"
    "                  (--rate R a second, --seconds S, --concurrency C provers)\n"
    "  witnessed       G games streamed at once at their real pace, every verdict counted, the server's CPU\n"
    "                  and memory sampled (--games G, --ramp S seconds over which they start)\n"
    "  watching        G games at their pace (--games G) and W watchers over them (--watchers W) joining 5 s in:\n"
    "                  each line's delay to every watcher (p50, p99), the server's CPU and memory before and after\n"
    "  at-rest         the server idle for --seconds S after start: its memory and wake-ups\n"
    "  attack          127.0.0.2 attacks (costly recordings again and again, 10,000 idle witness sockets,\n"
    "                  message floods, slow headers; --attack NAME for one) for --seconds S each while honest\n"
    "                  clients submit --rate R a second and take names: their p50 and p99 and errors, the\n"
    "                  server's CPU beside its provers and its peak memory (--costly DIR: long games to send;\n"
    "                  --server-files N: the server's open-file limit, the tool's own by default)\n"
    "DB is a new sqlite:PATH or PostgreSQL URL for each run; C is the cores by default.\n";

// Accepts the text only if parsing stops at its very end: "2.5" passes, while "2.5s" stops at the
// s and fails. Leading spaces and a plus sign are refused too.
bool number(const char* text, double& out) {
  const char* end = text + std::strlen(text);
  return std::from_chars(text, end, out).ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string mode = argv[1];
  load_modes::Settings settings;
  settings.concurrency = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int at = 2; at + 1 < argc; at += 2) {
    const std::string word = argv[at];
    double value = 0;
    const bool numeric = number(argv[at + 1], value);
    if (word == "--db") {
      settings.db = argv[at + 1];
    } else if (word == "--attack") {
      settings.attack = argv[at + 1];
    } else if (word == "--costly") {
      settings.costly = argv[at + 1];
    } else if (word == "--recordings") {
      settings.recordings = argv[at + 1];
    } else if (numeric && word == "--count") {
      settings.count = static_cast<int>(value);
    } else if (numeric && word == "--concurrency") {
      settings.concurrency = static_cast<int>(value);
    } else if (numeric && word == "--rate") {
      settings.rate = value;
    } else if (numeric && word == "--seconds") {
      settings.seconds = value;
    } else if (numeric && word == "--games") {
      settings.games = static_cast<int>(value);
    } else if (numeric && word == "--server-files") {
      settings.server_files = static_cast<long>(value);
    } else if (numeric && word == "--watchers") {
      settings.watchers = static_cast<int>(value);
    } else if (numeric && word == "--ramp") {
      settings.ramp = value;
    } else {
      std::fprintf(stderr, "gulpquest-server-load: bad option %s %s\n%s", argv[at], argv[at + 1], usage);
      return 2;
    }
  }
  if (settings.db.empty() || (mode != "at-rest" && settings.recordings.empty())) {
    std::fputs(usage, stderr);
    return 2;
  }
  server_watch::raise_open_files();
  try {
    if (mode == "proving-cost") return load_modes::proving_cost(settings);
    if (mode == "submit-latency" && settings.rate > 0) return load_modes::submit_latency(settings);
    if (mode == "witnessed") return load_modes::witnessed(settings);
    if (mode == "watching") return load_modes::watching(settings);
    if (mode == "at-rest") return load_modes::at_rest(settings);
    if (mode == "attack" && settings.rate > 0) return load_modes::attack(settings);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gulpquest-server-load: %s\n", failure.what());
    return 1;
  }
  std::fputs(usage, stderr);
  return 2;
}
