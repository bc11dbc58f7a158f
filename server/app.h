// What every part of the server shares: its options, the one I/O thread
// that answers every request, the store, the provers and the clients'
// addresses. The parts that answer requests (the API, the board, witnessed
// play) take it; serve.h puts them together.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <string>

#include "server/http/address_book.h"
#include "server/options.h"
#include "server/provers/pool.h"
#include "server/store/store.h"

struct App {
  App(const server_options::Options& options, std::unique_ptr<store::Store> store, provers::Zygotes zygotes);
  ~App();

  // Runs `work` off the I/O thread: the store may block.
  void offload(std::function<void()> work);

  server_options::Options options;
  boost::asio::io_context io{1};
  std::unique_ptr<store::Store> store;
  prover::Pool provers;
  boost::asio::thread_pool store_threads{4};
  AddressBook addresses;
  bool draining = false;  // stopping: no new request is taken
};
