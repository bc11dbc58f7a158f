// What the player is told of a witnessed game: the verdict on the last
// screen and on standard error, and the mark beside the picture.
#include "screen/witness/verdict_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/status_note.h"

namespace {

// Feeds server verdicts, as JSON, to the code that words them, and checks the lines of the last
// screen and the sentence for standard error against the same verdict. Two further tests cover the
// line wrapping and the mark's text and colour. This address is the base that a verdict's relative
// "/runs/7" is joined to.
constexpr const char* url = "http://127.0.0.1:8080";

// The bar closes each line, so an expected part that ends in one must stand at a line's end, and a
// part broken over two lines is not found.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "|";
  return text;
}

struct Case {
  const char* verdict;                 // as the server sends it
  // Each part must fit on one wrapped line. "only a player's first daily game of" has 35
  // characters, and " the" would make it 39, past the 38 allowed below.
  std::vector<std::string> must_show;  // on the last screen, each somewhere
  const char* said;                    // part of standard error's line
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.verdict; }

class Verdict : public ::testing::TestWithParam<Case> {};

TEST_P(Verdict, SaysTheRankOrWhyNot) {
  const nlohmann::json verdict = nlohmann::json::parse(GetParam().verdict);
  const std::string screen = joined(verdict_words::screen(url, verdict));
  for (const std::string& part : GetParam().must_show) EXPECT_NE(screen.find(part), std::string::npos) << screen;
  const std::string words = verdict_words::say(url, verdict);
  EXPECT_NE(words.find(GetParam().said), std::string::npos) << words;
  // A rank sent as null, or a field left out as in the last row, must not show up as the word
  // "null" in either text.
  for (const std::string& text : {screen, words}) {
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
  }
  for (const std::string& line : verdict_words::screen(url, verdict)) {
    // Lines holding the address are exempt from the width limit, since a URL cut in two could not
    // be followed.
    if (!line.starts_with("http://")) {
      EXPECT_LE(line.size(), 38u) << line;
    }
  }
}

// The second row is ranked yet headed NOT WITNESSED: the board decides the heading, not the rank.
INSTANTIATE_TEST_SUITE_P(
    Boards, Verdict,
    ::testing::Values(
        Case{R"({"id": 7, "score": 120, "level": 3, "board": "witnessed", "ranked": true, "rank": 2,
                 "url": "/runs/7"})",
             {"WITNESSED|", "Score 120 on level 3", "Rank 2 on the witnessed board", "http://127.0.0.1:8080/runs/7"},
             "rank 2 on the witnessed board; see http://127.0.0.1:8080/runs/7"},
        Case{R"({"id": 8, "score": 5, "level": 1, "board": "recorded", "ranked": true, "rank": 4, "url": "/runs/8",
                 "reason": "the game's clock ran slow: 1.5 s behind the server's at line 212"})",
             {"NOT WITNESSED|", "Rank 4 on the recorded board", "the game's clock ran slow", "/runs/8"},
             "the game's clock ran slow"},
        Case{R"({"id": 9, "score": 40, "level": 2, "board": "witnessed", "ranked": false, "rank": null,
                 "daily": 20447, "url": "/runs/9",
                 "reason": "only a player's first daily game of the day is ranked"})",
             {"Not ranked", "only a player's first daily game of", "/runs/9"},
             "did not rank the game"},
        Case{R"({"id": 10, "score": 0, "level": 1, "board": "witnessed", "ranked": false})",
             {"Not ranked", "the server gave no reason"},
             "the server gave no reason"}));

TEST(VerdictWords, WrapsAtBlanksAndCutsWhatIsLonger) {
  // "one two" fills the 7 columns exactly, and the blank at the break is dropped.
  EXPECT_EQ(verdict_words::wrapped("one two three", 7), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(verdict_words::wrapped("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Empty text gives no lines, not one empty line.
  EXPECT_EQ(verdict_words::wrapped("", 4), std::vector<std::string>{});
}

TEST(Mark, SaysWhetherTheGameIsWitnessedAndWhoWatches) {
  using status_note::Witness;
  EXPECT_EQ(status_note::mark_text({Witness::none, 3, false}), "");
  // A count of -1 leaves the watchers out.
  EXPECT_EQ(status_note::mark_text({Witness::witnessed, -1, false}), "WITNESSED");
  EXPECT_EQ(status_note::mark_text({Witness::witnessed, 3, true}), "WITNESSED  3 watching");
  EXPECT_EQ(status_note::mark_text({Witness::lost, 3, false}), "NOT WITNESSED");
  EXPECT_NE(status_note::mark_color({Witness::witnessed}), status_note::mark_color({Witness::lost}));
  EXPECT_LE(status_note::mark_text({Witness::witnessed, 999999, false}).size(), 40u);
}

}  // namespace
