// Moving a company to another computer, over HTTP (against each store).
#include "server_test_util.h"

using hvtest::Player;
using hvtest::Reply;
using hvtest::ServerHarness;

TEST(ServerTransfer, ACodeMovesTheAccountOnceAndWrongGuessesRunOut) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player old = h.newPlayer();
  Reply id = h.send("user/getCloudID", {}, old);
  ASSERT_EQ(id.result(), 0) << id.body;
  EXPECT_EQ(h.send("user/getCloudID", {}, old).str("cloud_id"), id.str("cloud_id")) << "one own cloud id";

  Reply made = h.send("user/makeTransferCode", {}, old);
  ASSERT_EQ(made.result(), 0) << made.body;
  const std::string code = made.str("code");
  auto use = [&](const std::string& typed) {
    return h.send("user/useTransferCode", {{"account", old.uniqid}, {"code", typed}}, Player{}, "");
  };
  EXPECT_EQ(use("AAAA-AAAA").result(), -1);
  Reply moved = use(code);
  ASSERT_EQ(moved.result(), 0) << moved.body;
  EXPECT_EQ(moved.str("cloud_id"), id.str("cloud_id"));
  Player now{moved.str("uniqid"), moved.str("secret")};
  EXPECT_EQ(h.send("user/login", {}, now).result(), 0);
  EXPECT_EQ(h.send("user/login", {}, old).result(), -4) << "the old secret stopped working";
  EXPECT_EQ(use(code).result(), -1) << "a code is used once";

  // Five wrong guesses end a code; the right one is no use after them.
  const std::string next = h.send("user/makeTransferCode", {}, now).str("code");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(use("ZZZZ-ZZZZ").result(), -1);
  EXPECT_EQ(use(next).result(), -1);
  EXPECT_EQ(h.send("user/login", {}, now).result(), 0);
}
