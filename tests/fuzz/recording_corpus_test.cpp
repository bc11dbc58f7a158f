// Every recording the fuzzer keeps in its own corpus, refused or replayed
// again by the ordinary suite, every frame checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/recording_input.h"

namespace {

TEST(RecordingFuzzCorpus, EveryInputComesToAFineEnd) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GULPQUEST_RECORDING_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(recording_fuzz::play(bytes), "") << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
