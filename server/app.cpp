/*
 * Builds the state the server's parts share and takes it down in order.
 */
#include "server/app.h"

namespace {

// At least 16 places: 2 workers get 16, 8 workers get 32.
std::size_t queue_for(int workers) { return static_cast<std::size_t>(std::max(16, workers * 4)); }

AddressBook::Limits limits_of(const server_options::Options& options, int sockets_total) {
  AddressBook::Limits limits;
  limits.sockets_each = options.connections_per_address;
  limits.sockets_total = sockets_total;
  limits.submits_a_minute = options.submit_rate;
  // A submit rate of zero or less also sets the proving limit to 0.
  limits.proving_ms_a_minute = options.submit_rate > 0 ? options.proving_ms_a_minute : 0;
  return limits;
}

}  // namespace

App::App(boost::asio::io_context& context, const server_options::Options& chosen, std::unique_ptr<store::Store> opened,
         provers::Zygotes zygotes, int sockets_total)
    : options(chosen),
      io(context),
      store(io, std::move(opened), 4),
      provers(io, std::move(zygotes), queue_for(chosen.workers)),
      addresses(io, limits_of(chosen, sockets_total)),
      refused(io),
      kept(io) {}

// The provers drain first, while the store's threads are still there.
App::~App() {
  provers.drain();
  store.join();
}
