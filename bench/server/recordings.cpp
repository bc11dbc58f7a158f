#include "bench/server/recordings.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "server/provers/pool.h"
#include "tests/server/recording_maker.h"

namespace recordings {
namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline ends at the last character. "a\nb" gives "a\n" and "b", so the
    // pieces joined make the text again.
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(at, end - at + 1));
    at = end + 1;
  }
  return lines;
}

bool time_one(Recording& recording, const std::string& prover) {
  // The tool's own recordings need no cap on memory (a sanitized prover
  // maps far more than it uses).
  provers::Limits limits;
  limits.memory_bytes = 0;
  const verdict::Verdict times = provers::run_prover(prover, recording.text, true, limits);
  if (!times.proven || times.clock.empty()) return false;
  recording.lines = split_lines(recording.text);
  recording.due.assign(recording.lines.size(), 0);
  std::size_t entry = 0;
  std::int64_t reading = times.clock.front().second;
  for (std::size_t i = 0; i < recording.lines.size(); ++i) {
    while (entry < times.clock.size() && times.clock[entry].first <= static_cast<int>(i + 1)) {
      reading = times.clock[entry++].second;
    }
    recording.due[i] = static_cast<double>(reading - times.clock.front().second) / 1000.0;
  }
  return true;
}

}  // namespace

Recording seeded(std::int64_t seed, double seconds, const std::string& prover) {
  Recording recording;
  recording.path = "the game of seed " + std::to_string(seed);
  for (std::uint32_t player = 1; recording.text.empty() && player < 50; ++player) {
    recording.text = recording_maker::play(player, seconds, "--seed=" + std::to_string(seed));
  }
  if (recording.text.empty() || !time_one(recording, prover)) throw std::runtime_error("no game of " + recording.path);
  return recording;
}

std::vector<Recording> load(const std::string& folder, std::size_t count) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".rec") paths.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes the same count pick the same recordings on every
  // run.
  std::sort(paths.begin(), paths.end());
  if (count == 0) count = paths.size();
  if (paths.size() < count) {
    throw std::runtime_error(folder + " holds " + std::to_string(paths.size()) + " recordings, not " +
                             std::to_string(count));
  }
  std::vector<Recording> all(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::ifstream in(paths[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    all[i].path = paths[i];
    all[i].text = text.str();
  }
  return all;
}

bool time_lines(std::vector<Recording>& all, const std::string& prover, int threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> good{true};
  std::vector<std::thread> pool;
  for (int t = 0; t < std::max(1, threads); ++t) {
    pool.emplace_back([&] {
      // The atomic counter hands each index to one thread, so the threads write to different
      // recordings and need no lock. The vector must not change size meanwhile.
      for (std::size_t i; (i = next++) < all.size();) {
        // One failure does not stop the others; the flag only ever goes from true to false.
        if (!time_one(all[i], prover)) good = false;
      }
    });
  }
  for (std::thread& thread : pool) thread.join();
  return good;
}

}  // namespace recordings
