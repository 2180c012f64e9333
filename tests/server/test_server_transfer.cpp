// Moving an account to another computer: the account's own cloud id, transfer codes that work
// once, for a day and for five wrong guesses, and the old secret ending when a code is used.
#include <cctype>

#include "server_test_util.h"

using hvtest::Player;
using hvtest::ServerHarness;

namespace {

hvtest::Reply Use(ServerHarness& h, const std::string& account, const std::string& code) {
  return h.send("user/useTransferCode", {{"account", account}, {"code", code}});
}

// A code of the same shape that is not this one.
std::string OtherCode(const std::string& code) {
  std::string other = code;
  other[0] = other[0] == 'A' ? 'B' : 'A';
  return other;
}

}  // namespace

TEST(ServerTransfer, TheAccountHasOneCloudIdOfItsOwn) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  const std::string first = h.send("user/getCloudID", {}, a).str("cloud_id");
  EXPECT_EQ(first.rfind("ac", 0), 0u);
  EXPECT_EQ(first.size(), 22u);
  EXPECT_EQ(h.send("user/getCloudID", {}, a).str("cloud_id"), first) << "the same ever after";
  EXPECT_NE(h.send("user/getCloudID", {}, b).str("cloud_id"), first);
  // Nobody else can take it.
  hvtest::Reply bind = h.send("user/bindSNS", {{"social_type", int64_t(10)}, {"snsid", first}}, b);
  EXPECT_EQ(bind.result(), -5) << bind.body;
}

TEST(ServerTransfer, ACodeMovesTheAccountOnceAndEndsTheOldSecret) {
  ServerHarness h;
  ASSERT_TRUE(h.start("signups_per_hour = 0\n"));
  Player a = h.newPlayer();
  const std::string cloud = h.send("user/getCloudID", {}, a).str("cloud_id");
  hvtest::Reply made = h.send("user/makeTransferCode", {}, a);
  ASSERT_EQ(made.result(), 0) << made.body;
  const std::string code = made.str("code");
  ASSERT_EQ(code.size(), 9u);
  EXPECT_EQ(code[4], '-');
  EXPECT_EQ(made.str("uniqid"), a.uniqid);
  EXPECT_EQ(made.num("expires_in"), 86400);

  // Wrong guesses and a code for another account change nothing.
  Player other = h.newPlayer();
  EXPECT_EQ(Use(h, a.uniqid, OtherCode(code)).result(), -1);
  EXPECT_EQ(Use(h, other.uniqid, code).result(), -1) << "a code works only with its own account";
  EXPECT_EQ(h.send("user/login", {}, a).result(), 0) << "the old secret still works";

  // Typed loosely, the right code takes the account with a new secret.
  std::string typed = code;
  for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
  hvtest::Reply taken = Use(h, a.uniqid, typed.substr(0, 4) + " " + typed.substr(5));
  ASSERT_EQ(taken.result(), 0) << taken.body;
  EXPECT_EQ(taken.str("uniqid"), a.uniqid);
  EXPECT_EQ(taken.str("cloud_id"), cloud);
  const Player moved{a.uniqid, taken.str("secret")};
  EXPECT_EQ(moved.secret.size(), 64u);
  EXPECT_NE(moved.secret, a.secret);
  EXPECT_EQ(h.send("user/login", {}, a).result(), -4) << "the old install is refused";
  EXPECT_EQ(h.send("user/login", {}, moved).result(), 0);
  EXPECT_EQ(Use(h, a.uniqid, code).result(), -1) << "used once";
}

TEST(ServerTransfer, FiveWrongGuessesEndTheCode) {
  ServerHarness h;
  ASSERT_TRUE(h.start("signups_per_hour = 0\n"));
  Player a = h.newPlayer();
  const std::string code = h.send("user/makeTransferCode", {}, a).str("code");
  ASSERT_FALSE(code.empty());
  for (int i = 0; i < 5; ++i) {
    hvtest::Reply r = Use(h, a.uniqid, OtherCode(code));
    EXPECT_EQ(r.result(), -1);
    EXPECT_EQ(r.str("result_message"), "wrong transfer code") << i;
  }
  hvtest::Reply late = Use(h, a.uniqid, code);
  EXPECT_EQ(late.result(), -1) << "the right code after five wrong ones is too late";
  EXPECT_NE(late.str("result_message").find("no transfer code"), std::string::npos);
  EXPECT_EQ(h.send("user/login", {}, a).result(), 0);
  // A new code starts over.
  const std::string again = h.send("user/makeTransferCode", {}, a).str("code");
  EXPECT_EQ(Use(h, a.uniqid, again).result(), 0);
}

TEST(ServerTransfer, GuessingFromOneAddressIsRateLimited) {
  ServerHarness h;
  ASSERT_TRUE(h.start("signups_per_hour = 1\nsignup_burst = 3\n"));
  Player a = h.newPlayer();
  const std::string code = h.send("user/makeTransferCode", {}, a).str("code");
  int limited = 0;
  for (int i = 0; i < 4; ++i)
    if (Use(h, a.uniqid, OtherCode(code)).result() == -7) ++limited;
  EXPECT_GE(limited, 2) << "the sign-up bucket (one sign-up and three tries) runs dry";
}
