// The load tool's modes (gulpquest-server-load --help), each against a
// server it starts on loopback and stops.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/server/server_process.h"

namespace load_modes {

struct Settings {
  std::string db;          // "sqlite:PATH" or a PostgreSQL URL, new for each run
  std::string recordings;  // gulpquest-make-recordings' folder
  int count = 200;         // recordings proved (proving cost)
  int concurrency = 0;     // provers and clients at once (the cores)
  double rate = 0;         // submits a second (submit latency)
  double seconds = 20;     // how long the load lasts (submit latency, at rest)
  int games = 1000;        // witnessed games at once
  double ramp = 30;        // seconds over which the witnessed games start
  int watchers = 10000;    // watchers over the games (watching)
  std::string attack;      // the one attack to run ("": each in turn)
  std::string costly;      // a folder of long games for the costly attack ("": the longest of `recordings`)
  long server_files = 0;   // the server's open-file limit in an attack (0: the tool's)
};

int proving_cost(const Settings& settings);
int submit_latency(const Settings& settings);
int witnessed(const Settings& settings);
int watching(const Settings& settings);
int at_rest(const Settings& settings);
int attack(const Settings& settings);

// Shared by the modes.
std::unique_ptr<test_support::ServerProcess> start_server(const Settings& settings, int workers);
// A new, empty database beside `db` (for a run's later rounds).
std::string another_db(const std::string& db, int round);
// "SQLite" or "PostgreSQL", for the figures.
const char* engine(const std::string& db);
double percentile(std::vector<double> values, double share);
double seconds_since(double start);
double now_seconds();
// Registers `count` players ("load-0", ...), a few at once; their tokens.
std::vector<std::string> register_players(unsigned short port, int count);

}  // namespace load_modes
