// The small services: numbers as text, upper case, searching, the command
// line and the generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/command_line.h"
#include "screen/headless/headless.h"
#include "screen/screen.h"

namespace {

TEST(NumberText, IsPlainDecimal) {
  EXPECT_EQ(number_text(0), "0");
  EXPECT_EQ(number_text(525), "525");
  EXPECT_EQ(number_text(-12), "-12");
}

// Bytes outside a to z pass through unchanged, among them 0xFF, escape and 0xE9, so the result
// does not hang on a locale.
TEST(UpperAscii, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(upper_ascii("-w yes"), "-W YES");
  EXPECT_EQ(upper_ascii(std::string("\xFF"
                                    "h\x1B\xE9",
                                    4)),
            std::string("\xFF"
                        "H\x1B\xE9",
                        4));
}

// Counting from one leaves 0 free to mean not found: in "A -W B" the match at index 2 gives 3.
TEST(FindText, GivesThePositionFromOne) {
  EXPECT_EQ(find_text("A -W B", "-W"), 3);
  EXPECT_EQ(find_text("-W", "-W"), 1);
  EXPECT_EQ(find_text("NOW", "-W"), 0);
  EXPECT_EQ(find_text("", "-W"), 0);
}

TEST(ArgumentText, IsTheArgumentsJoinedByBlanks) {
  // Arrays rather than literals, because argv points to writable characters.
  char program[] = "gulpquest";
  char first[] = "-w";
  char second[] = "extra";
  char* argv[] = {program, first, second};
  set_argument_text(command_line::parse(3, argv).arguments);
  EXPECT_EQ(argument_text(), "-w extra");
  // With a count of 1 only the program's name is read, and the empty result must replace the text
  // set before.
  set_argument_text(command_line::parse(1, argv).arguments);
  EXPECT_EQ(argument_text(), "");
}

// Seeding first restarts the shared generator, so a sequence does not depend on earlier draws.
std::vector<double> draws(double seed, int n) {
  seed_random(seed);
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(random_unit());
  return values;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  // The fraction of a seed is dropped, so 1234.9 and 1234.0 are the same seed.
  EXPECT_EQ(draws(1234.9, 20), draws(1234.0, 20));
  EXPECT_NE(draws(1234, 20), draws(1235, 20));
}

TEST(Random, FractionsAreFifteenBitsInZeroToOne) {
  seed_random(77);
  bool low = false, high = false;
  for (int i = 0; i < 20000; ++i) {
    const double r = random_unit();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // Multiplying by a power of two is exact in a double, so a fraction of fifteen bits gives a
    // whole number from 0 to 32767.
    const double k = r * 32768;
    ASSERT_EQ(k, static_cast<int>(k));
    low |= r < 0.01;
    high |= r > 0.99;
  }
  // Rules out a generator that keeps to part of the range, which the checks in the loop would let
  // pass.
  EXPECT_TRUE(low && high);
}

TEST(Random, IsTheSameOnEveryMachine) {
  // A seed's sequence is part of every recorded game: it must never change.
  seed_random(1000);
  for (int expected : {10059, 8747, 15955, 21617, 19057}) EXPECT_EQ(random_unit() * 32768, expected);
}

TEST(Clock, HeadlessClockMovesOnlyByTheScript) {
  headless::reset(50.0);
  // With the step at zero, only advance moves the clock. 50.25 is exact in binary, so plain
  // equality will do.
  headless::set_clock_step(0.0);
  EXPECT_EQ(clock_seconds(), 50.0);
  headless::advance(0.25);
  EXPECT_EQ(clock_seconds(), 50.25);
}

}  // namespace
