// The request-target parser: what it decodes, and every target it refuses.
#include "server/http/target.h"

#include <gtest/gtest.h>

namespace {

using http_server::parse_target;
using Params = std::vector<std::pair<std::string, std::string>>;

// One target and what parse_target must return for it. All three fields are compared for refused
// targets too, so a refusal must leave the path and the parameters empty.
struct TargetCase {
  const char* target;
  bool valid;
  const char* path;
  // Pairs in a vector, not a map, because order and repeats count: "/?x=1&x=2" must give both x
  // pairs, 1 before 2.
  Params params;
};

// The query is split before it is decoded, so "a%3Db=c%26d" is one pair, "a=b" with "c&d". Only
// the first "=" splits, which leaves "1=2" as the value of c, and the empty piece in "&&" gives no
// pair. A "+" becomes a space in the query but stays a plus in the path.
TEST(Target, DecodesThePathAndTheQueryInOrder) {
  const TargetCase cases[] = {
      {"/", true, "/", {}},
      {"/api/v1/scores", true, "/api/v1/scores", {}},
      {"/api/v1/scores?", true, "/api/v1/scores", {}},
      {"/api/v1/scores?board=witnessed&limit=5", true, "/api/v1/scores", {{"board", "witnessed"}, {"limit", "5"}}},
      {"/p%20q?a%3Db=c%26d", true, "/p q", {{"a=b", "c&d"}}},
      {"/a+b?n=a+b%2B", true, "/a+b", {{"n", "a b+"}}},
      {"/?a&b=&&c=1=2", true, "/", {{"a", ""}, {"b", ""}, {"c", "1=2"}}},
      {"/?x=1&x=2", true, "/", {{"x", "1"}, {"x", "2"}}},
      {"/%C3%A9t%C3%A9?name=P%C3%A9lto", true, "/été", {{"name", "Pélto"}}},
      {"/%f0%9f%90%8d", true, "/\xF0\x9F\x90\x8D", {}},
      {"/scores#top", true, "/scores", {}},
      {"/runs?id=7#x=1", true, "/runs", {{"id", "7"}}},
      {"/%2F%3F?q", true, "//?", {{"q", ""}}},
      // Refused.
      {"", false, "", {}},
      {"api/v1/scores", false, "", {}},
      {"?a=1", false, "", {}},
      {"*", false, "", {}},
      {"%2Fscores", false, "", {}},
      {"http://127.0.0.1/", false, "", {}},
      {"/a%", false, "", {}},
      {"/a%4", false, "", {}},
      {"/a%4g", false, "", {}},
      {"/a%%41", false, "", {}},
      {"/?a=%", false, "", {}},
      {"/?a=%zz", false, "", {}},
      {"/?%=1", false, "", {}},
      {"/a%00b", false, "", {}},
      {"/?a=%00", false, "", {}},
      {"/%FF", false, "", {}},
      {"/%C3", false, "", {}},
      {"/%C3%28", false, "", {}},
      {"/%C0%AF", false, "", {}},        // an overlong '/'
      {"/%E0%80%AF", false, "", {}},     // another
      {"/%ED%A0%80", false, "", {}},     // a surrogate
      {"/%F4%90%80%80", false, "", {}},  // past U+10FFFF
      {"/?name=%E2%82", false, "", {}},
      {"/\xC3", false, "", {}},
  };
  for (const TargetCase& c : cases) {
    const http_server::Target target = parse_target(c.target);
    EXPECT_EQ(target.valid, c.valid) << c.target;
    EXPECT_EQ(target.path, c.path) << c.target;
    EXPECT_EQ(target.params, c.params) << c.target;
  }
}

// A repeated name gives its first value, 5 and not 7. A parameter sent empty gives "", while an
// absent one, or one in another case, gives nullopt.
TEST(Target, GivesTheFirstParameterOfAName) {
  const http_server::Target target = parse_target("/api/v1/scores?limit=5&board=&limit=7&period+x=today");
  ASSERT_TRUE(target.valid);
  EXPECT_EQ(target.get("limit"), "5");
  EXPECT_EQ(target.get("board"), "");
  EXPECT_EQ(target.get("period x"), "today");
  EXPECT_EQ(target.get("daily"), std::nullopt);
  EXPECT_EQ(target.get("Limit"), std::nullopt);
}

}  // namespace
