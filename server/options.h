// gulpquest-server's command line.
#pragma once

#include <cstdint>
#include <string>

namespace server_options {

struct Options {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;
  std::string db;                             // "sqlite:PATH" or a PostgreSQL URI; a file of the user's by default
  std::string web;                            // the page's folder
  bool db_given = false;                      // false: the default file, whose folder is made when missing
  bool web_given = false;                     // true: the folder must be there
  int workers = 0;                            // provers at once; the cores by default
  int submit_rate = 60;                       // submits a minute from one address; 0 for no limit
  int connections_per_address = 64;           // sockets, HTTP and WebSocket alike
  std::int64_t proving_ms_a_minute = 20'000;  // prover time one address or player may spend a minute
  std::string access_log;                     // "" for none, "-" for standard output, or a file
  int prover_seconds = 0;                     // the wall time a proof may take; 0 for the provers' own default
  std::string origin;                         // the Origin witnessed play takes, besides the server's own
  std::string live;                           // "redis://HOST:PORT": live games shared by several servers; "" for none
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line, "" when nothing
};

Options parse(int argc, char** argv);
std::string usage();

}  // namespace server_options
