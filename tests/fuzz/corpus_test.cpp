// Every input the fuzzer keeps in its corpus, played again by the ordinary
// suite: what the fuzzer once found stays fixed without a fuzzer at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/long_play/driver.h"
#include "tests/long_play/fuzz_input.h"

namespace {

std::vector<std::filesystem::path> corpus() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GULPQUEST_FUZZ_CORPUS)) files.push_back(entry.path());
  return files;
}

TEST(FuzzCorpus, EveryInputPlaysWithEveryFrameChecked) {
  const std::vector<std::filesystem::path> files = corpus();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(long_play::replay({long_play::program_from_bytes(data, bytes.size())}).fault, "") << file;
  }
}

}  // namespace
