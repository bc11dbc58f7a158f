// The address book: what one client may hold and spend, and that it
// forgets what it need not keep.
#include "server/http/address_book.h"

#include <gtest/gtest.h>

#include "server/recent_recordings.h"

namespace {

using Clock = AddressBook::Clock;

TEST(AddressBook, CountsAClientByItsAddressOrItsSlash64) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressBook::key_of(boost::asio::ip::make_address(c.address)), c.key) << c.address;
  }
}

TEST(AddressBook, SeatsStopAtTheClientsShareAndTheServersWhole) {
  AddressBook book({.sockets_each = 2, .sockets_total = 3});
  auto a1 = book.seat("a");
  auto a2 = book.seat("a");
  EXPECT_TRUE(a1 && a2);
  EXPECT_FALSE(book.seat("a"));
  auto b1 = book.seat("b");
  EXPECT_TRUE(b1);
  EXPECT_FALSE(book.seat("c"));  // the server holds its whole
  b1.reset();
  EXPECT_TRUE(book.seat("c"));
  // A seat moved (an upgrade to a WebSocket) still counts once.
  AddressBook::Seat moved = std::move(*a1);
  a1.reset();
  EXPECT_FALSE(book.seat("a"));
  EXPECT_EQ(book.sockets(), 2);
}

TEST(AddressBook, SubmitsAndProvingTimeComeBackOverAMinute) {
  AddressBook book({.submits_a_minute = 2, .proving_ms_a_minute = 1000});
  const Clock::time_point now{};
  EXPECT_EQ(book.submit("a", now), 0);
  EXPECT_EQ(book.submit("a", now), 0);
  EXPECT_GT(book.submit("a", now), 0);
  EXPECT_EQ(book.submit("a", now + std::chrono::seconds(30)), 0);
  // One costly proof owes its time before the next may start.
  EXPECT_EQ(book.may_prove("a", now), 0);
  book.spent_proving("a", 3000, now);
  const int wait = book.may_prove("a", now);
  EXPECT_GE(wait, 120);
  EXPECT_EQ(book.may_prove("a", now + std::chrono::seconds(wait)), 0);
}

TEST(AddressBook, ForgetsClientsItNeedNotKeep) {
  AddressBook book({.submits_a_minute = 60, .most_addresses = 1000});
  const Clock::time_point now{};
  // 50,000 addresses that each sent one thing, as bad-key posts from a botnet would.
  for (int i = 0; i < 50'000; ++i) book.submit("address " + std::to_string(i), now + std::chrono::milliseconds(i));
  EXPECT_LE(book.addresses(), 1000u);
  // A minute later each allowance is whole again: nothing is kept.
  book.submit("late", now + std::chrono::minutes(3));
  for (int i = 0; i < 5000; ++i) book.submit("late", now + std::chrono::minutes(3));
  EXPECT_LE(book.addresses(), 1000u);
}

TEST(RefusedRuns, RemembersTheLatestAndForgetsTheLeastRecentlySent) {
  RefusedRuns refused(2);
  refused.remember("a", {"cut off", 3});
  refused.remember("b", {"parts", 9});
  ASSERT_TRUE(refused.find("a"));  // a is now the latest
  refused.remember("c", {"no game", 0});
  EXPECT_FALSE(refused.find("b"));
  EXPECT_EQ(refused.find("a")->line, 3);
  EXPECT_EQ(refused.find("c")->error, "no game");
}

}  // namespace
