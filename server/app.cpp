#include "server/app.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

namespace {

std::size_t queue_for(int workers) { return static_cast<std::size_t>(std::max(16, workers * 4)); }

}  // namespace

App::App(const server_options::Options& chosen, std::unique_ptr<store::Store> opened, provers::Zygotes zygotes)
    : options(chosen),
      store(std::move(opened)),
      provers(std::move(zygotes), queue_for(chosen.workers)),
      addresses(chosen.connections_per_address, chosen.submit_rate) {}

App::~App() {
  provers.drain();
  store_threads.join();
}

void App::offload(std::function<void()> work) {
  auto busy =
      std::make_shared<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(io.get_executor());
  boost::asio::post(store_threads, [work = std::move(work), busy, this] {
    work();
    // The guard goes on the I/O thread, after any answer posted there.
    boost::asio::post(io, [busy] {});
  });
}
