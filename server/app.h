// What every part of the server shares: its options, the one I/O thread
// that answers every request, the store on its own threads, the provers,
// and what the I/O thread alone keeps of its clients.
#pragma once

#include <boost/asio/io_context.hpp>
#include <memory>
#include <string>

#include "server/http/address_book.h"
#include "server/options.h"
#include "server/recent_recordings.h"
#include "server/threads.h"

struct App {
  App(boost::asio::io_context& io, const server_options::Options& options, std::unique_ptr<store::Store> store,
      provers::Zygotes zygotes, int sockets_total);
  ~App();

  server_options::Options options;
  boost::asio::io_context& io;  // the one I/O thread's
  StoreThreads store;
  Provers provers;
  threads::IoOnly<AddressBook> addresses;
  threads::IoOnly<RefusedRuns> refused;
  threads::IoOnly<KeptRuns> kept;
  bool draining = false;  // stopping: no new request is taken
};
