// What a witnessed game's client may send, before its hello and after it,
// and the words for each fault (the socket passes them on to the player).
#include <gtest/gtest.h>

#include "server/api_bodies.h"
#include "server/witness/messages.h"

namespace {

using namespace witness_messages;

// A message's meaning, written flat for the table.
std::string meaning(const Message& message) {
  // The space before the game is written even when the game is empty, so a missing or null game
  // gives "hello k " and a day after it gives "hello k  20457" with two spaces. The optional is
  // tested, not its value, so day 0 is still written.
  if (const auto* hello = std::get_if<Hello>(&message)) {
    return "hello " + hello->token + " " + hello->game + (hello->daily ? " " + std::to_string(*hello->daily) : "");
  }
  if (const auto* lines = std::get_if<Lines>(&message))
    return "lines " + std::to_string(lines->from) + " " + lines->lines;
  // Reached when the message is neither Hello nor Lines. std::get throws on any other alternative,
  // so a new kind of message needs its own branch above.
  return "invalid " + std::get<Invalid>(message).why;
}

struct MessageCase {
  const char* text;
  // Decides which kind of message is acceptable: {"token": "k"} is a hello when this is false and
  // a fault when it is true, and a message of lines the other way round.
  bool said_hello;
  const char* meaning;
};

// The edges of "from" matter most here: 9223372036854775807 is accepted, while one more is refused
// in the same words as 0 and -3, as a gap before that line. A 1.0 is refused as the wrong type,
// though its value is whole. Unknown keys are ignored.
TEST(WitnessMessages, ParsesEachMessageOrSaysWhatIsWrong) {
  // In the raw literals \n stays a backslash and an n, for the JSON parser to decode; in the plain
  // literals of the expected meanings it is already a line end. The row with \xFF must be a plain
  // literal to hold that byte.
  const MessageCase cases[] = {
      {R"({"token": "k"})", false, "hello k "},
      {R"({"token": "k", "game": "g1"})", false, "hello k g1"},
      {R"({"token": "k", "game": null})", false, "hello k "},
      {R"({"token": "k", "daily": 20457})", false, "hello k  20457"},
      {R"({"token": "k", "game": "g1", "daily": 0})", false, "hello k g1 0"},
      {R"({"token": "k", "extra": [1, 2]})", false, "hello k "},
      {R"({"token": ""})", false, "hello  "},
      {R"({"token": "k", "daily": -1})", false, R"(invalid "daily" is a day number)"},
      {R"({"token": "k", "daily": 1.5})", false, R"(invalid "daily" is a day number)"},
      {R"({"token": "k", "daily": "1"})", false, R"(invalid "daily" is a day number)"},
      {R"({"token": "k", "daily": 18446744073709551615})", false, R"(invalid "daily" is a day number)"},
      {R"({"token": "k", "game": 7})", false, R"(invalid "game" is the id of a game the server began)"},
      {R"({"token": 5})", false, "invalid the first message holds the token"},
      {R"({"from": 1, "lines": "a\n"})", false, "invalid the first message holds the token"},
      {R"({})", false, "invalid the first message holds the token"},
      {R"([])", false, "invalid a message that is not a JSON object"},
      {R"("token")", false, "invalid a message that is not a JSON object"},
      {R"({"token": "k")", false, "invalid a message that is not a JSON object"},
      {"", false, "invalid a message that is not a JSON object"},
      {"{\"token\": \"\xFF\"}", false, "invalid a message that is not a JSON object"},
      {R"({"token": "k"} {})", false, "invalid a message that is not a JSON object"},
      {R"({"from": 1, "lines": "gulpquest recording 1\n"})", true, "lines 1 gulpquest recording 1\n"},
      {R"({"from": 9, "lines": "a\nb\n", "x": 0})", true, "lines 9 a\nb\n"},
      {R"({"from": 9223372036854775807, "lines": "\n"})", true, "lines 9223372036854775807 \n"},
      {R"({"token": "k"})", true, R"(invalid a message of lines holds "from" and "lines")"},
      {R"({"from": "1", "lines": "a\n"})", true, R"(invalid a message of lines holds "from" and "lines")"},
      {R"({"from": 1.0, "lines": "a\n"})", true, R"(invalid a message of lines holds "from" and "lines")"},
      {R"({"from": 1, "lines": ["a\n"]})", true, R"(invalid a message of lines holds "from" and "lines")"},
      {R"({"from": 1})", true, R"(invalid a message of lines holds "from" and "lines")"},
      {R"({"from": 0, "lines": "a\n"})", true, "invalid lines are missing before line 0"},
      {R"({"from": -3, "lines": "a\n"})", true, "invalid lines are missing before line -3"},
      {R"({"from": 9223372036854775808, "lines": "a\n"})", true,
       "invalid lines are missing before line 9223372036854775808"},
      {R"({"from": 1, "lines": ""})", true, "invalid lines are sent whole, each with its line end"},
      {R"({"from": 1, "lines": "a\nb"})", true, "invalid lines are sent whole, each with its line end"},
      {R"(not json)", true, "invalid a message that is not a JSON object"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(meaning(parse(c.text, c.said_hello)), c.meaning) << c.text;
}

TEST(ApiBodies, ReadsTheNameOrSaysHowToSendIt) {
  // A null second member marks a body that must be refused. It is distinct from "", since an empty
  // name is read without complaint at this stage.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": "Pelto"})", "Pelto"},
      {R"({"name": ""})", ""},
      {R"({"name": "P\u00e9lto", "other": 1})", "P\xC3\xA9lto"},
      {R"({"name": 5})", nullptr},
      {R"({"Name": "Pelto"})", nullptr},
      {R"(["name", "Pelto"])", nullptr},
      {R"({"name": "Pelto")", nullptr},
      {"", nullptr},
      {"{\"name\": \"\xC3\"}", nullptr},
  };
  for (const auto& [body, name] : cases) {
    const api_bodies::NameBody parsed = api_bodies::name_body(body);
    // Tests the pointer, not the text, so the row expecting "" takes this branch.
    if (name) {
      // Asserted before std::get, which would throw on the wrong alternative. A failure here ends
      // the test, leaving later rows unchecked.
      ASSERT_TRUE(std::holds_alternative<api_bodies::Name>(parsed)) << body;
      EXPECT_EQ(std::get<api_bodies::Name>(parsed).name, name) << body;
    } else {
      ASSERT_TRUE(std::holds_alternative<api_bodies::Why>(parsed)) << body;
      // One wording serves every fault, whether broken JSON, a wrong type, a missing key or bad
      // UTF-8.
      EXPECT_EQ(std::get<api_bodies::Why>(parsed).why, "send {\"name\": \"...\"}") << body;
    }
  }
}

}  // namespace
