// Two players of the real game against a real harbovale-server: each game process has its own
// data folder, plays scripts headless, and the test checks what the server then holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/online_harness.h"

namespace {

using e2e::PlayResult;

std::string Describe(const PlayResult& r) {
  return "status " + std::to_string(r.status) + ", last frame " + r.screenshot + "\n" + r.output;
}

std::string Str(const rapidjson::Value& v, const char* key) {
  auto it = v.FindMember(key);
  return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

int Int(const rapidjson::Value& v, const char* key) {
  auto it = v.FindMember(key);
  return it != v.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

class OnlinePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = e2e::FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string error;
    ASSERT_TRUE(server_.start(root_ + "/server", &error)) << error;
  }
  std::string folder(const std::string& name) const { return root_ + "/" + name; }

  // The "World" board as the server hands it out.
  rapidjson::Document worldBoard() const {
    return server_.command("rank/getList", R"({"local":"0","period":20,"keyword":"World","range_min":0,"range_max":20})");
  }

  std::string root_;
  e2e::Server server_;
};

rapidjson::Document TalkBoard(const e2e::Server& server) {
  return server.command("talk/getList", R"({"type":0,"range_min":0,"range_max":30})");
}

// The talk posts of one type by one account.
std::vector<std::string> Posts(const rapidjson::Document& talk, int type, const std::string& uniqid) {
  std::vector<std::string> out;
  if (!talk.IsObject() || !talk.HasMember("talk_list")) return out;
  for (const auto& t : talk["talk_list"].GetArray())
    if (Int(t, "talk_type") == type && Str(t, "user_id") == uniqid) out.push_back(Str(t, "content"));
  return out;
}

TEST_F(OnlinePlay, TwoPlayersThenTheFirstMovesToAThirdComputer) {
  const std::string a = folder("player_a"), b = folder("player_b"), c = folder("player_c");
  const std::string url = server_.discoveryURL();

  // Both players' first voyage, at the same time.
  {
    auto results = e2e::PlayTogether({{a, "voyage.txt"}, {b, "voyage.txt"}}, url);
    for (const PlayResult& r : results) ASSERT_EQ(r.status, 0) << Describe(r);
  }
  const std::string idA = e2e::AccountOf(a), idB = e2e::AccountOf(b);
  const std::string secretA = e2e::SecretOf(a);
  ASSERT_FALSE(idA.empty());
  ASSERT_FALSE(idB.empty());
  ASSERT_FALSE(secretA.empty());
  EXPECT_NE(idA, idB) << "two data folders are two players";
  {
    rapidjson::Document board = worldBoard();
    ASSERT_TRUE(board.IsObject() && board.HasMember("rank_list"));
    const auto& rows = board["rank_list"];
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_GE(Int(rows[0], "score"), Int(rows[1], "score"));
    EXPECT_GT(Int(rows[1], "score"), 0);
    EXPECT_EQ((std::set<std::string>{Str(rows[0], "uniqid"), Str(rows[1], "uniqid")}),
              (std::set<std::string>{idA, idB}));
    EXPECT_NE(Str(rows[0], "name"), Str(rows[1], "name")) << "two players never share a name by accident";
  }

  // A gift for everyone; the first player buys a ship (announced) and takes the gift on the map.
  ASSERT_EQ(server_.admin({"add-gift", "--item", "200", "--count", "5", "--sender", "Harbour master"}), 0);
  {
    const PlayResult r = e2e::Play(a, e2e::ScriptWithPrefix(a, "ship_and_gift.txt", "", "online_buy_ship.txt",
                                                            "frames 60\nexpect-label 0/10/0/10/0 1\n"
                                                            "tap-button press_Gift\nframes 90\n"
                                                            "screenshot gift.png\nexpect-above 0/1/0/1/101 0\n"),
                                   url);
    ASSERT_EQ(r.status, 0) << Describe(r);
  }
  EXPECT_EQ(Posts(TalkBoard(server_), 20, idA).size(), 1u) << "the purchase is announced";
  {
    rapidjson::Document gifts = server_.command("gift/getList", "{}", idA, secretA);
    ASSERT_TRUE(gifts.IsObject() && gifts.HasMember("gift_list"));
    EXPECT_EQ(gifts["gift_list"].Size(), 0u) << "the gift was taken";
  }
  // After a restart the gift is not offered again: its button stays hidden.
  {
    const PlayResult r = e2e::Play(a, e2e::WriteScript(a, "gift_again.txt", "frames 300\ntap 570 198\nframes 90\ntap-button press_Gift\n"), url);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("button press_Gift is hidden"), std::string::npos) << Describe(r);
  }

  // The second player reads the board and posts on it.
  {
    const PlayResult r = e2e::Play(b, e2e::ScriptWithPrefix(b, "talk.txt", "frames 300\ntap-button-if press_AwayClose\nframes 30\ntap 570 198\nframes 45\ntap-button-if press_AwayClose\nframes 30", "online_talk.txt"), url);
    ASSERT_EQ(r.status, 0) << Describe(r);
  }
  EXPECT_EQ(Posts(TalkBoard(server_), 30, idB), (std::vector<std::string>{"Fair winds from the second captain"}));

  // The first player moves the company: the options page shows the code, a third computer takes it.
  const PlayResult shown = e2e::Play(a, e2e::ScriptWithPrefix(a, "move.txt", "frames 300\ntap-button-if press_AwayClose\nframes 30\ntap 570 198\nframes 45\ntap-button-if press_AwayClose\nframes 30", "online_move_code.txt"), url);
  ASSERT_EQ(shown.status, 0) << Describe(shown);
  const std::string code = e2e::EchoedLabel(shown, "10000/0/10/0/933", 2);
  const std::string gold = e2e::EchoedLabel(shown, "10000/1/0/0/100");
  ASSERT_EQ(code.rfind(idA + "\n", 0), 0u) << code;
  ASSERT_FALSE(gold.empty());
  std::string typed = code;
  std::replace(typed.begin(), typed.end(), '\n', ' ');

  // A wrong code changes nothing; the right one brings the company over.
  {
    const std::string wrong = typed.substr(0, typed.size() - 1) + (typed.back() == 'A' ? "B" : "A");
    const PlayResult r = e2e::Play(c, e2e::WriteScript(c, "wrong.txt",
        "frames 300\ntap-button press_HaveTransferCode\nframes 10\ntype " + wrong + "\ntap-button press_NameOK\nframes 30\n"
        "screenshot wrong.png\n"), url);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_TRUE(e2e::AccountOf(c).empty() || e2e::AccountOf(c) != idA);
  }
  {
    const PlayResult r = e2e::Play(c, e2e::WriteScript(c, "take.txt",
        "frames 300\ntap-button press_HaveTransferCode\nframes 10\ntype " + typed + "\ntap-button press_NameOK\n"
        "frames 400\nscreenshot taken.png\nexpect-label 0/1/0/0/100 " + gold + "\n"), url);
    ASSERT_EQ(r.status, 0) << Describe(r);
  }
  EXPECT_EQ(e2e::AccountOf(c), idA);
  EXPECT_NE(e2e::SecretOf(c), secretA) << "the new computer has a secret of its own";
  // The old computer's secret is over, and a used code cannot be used again.
  EXPECT_EQ(Int(server_.command("user/login", "{}", idA, secretA), "result"), -4);
  EXPECT_EQ(Int(server_.command("user/useTransferCode",
                                "{\"account\":\"" + idA + "\",\"code\":\"" + typed.substr(typed.find(' ') + 1) + "\"}"),
                "result"),
            -1);
  {
    const PlayResult r = e2e::Play(a, e2e::WriteScript(a, "old.txt", "frames 300\nscreenshot old.png\n"), url);
    EXPECT_EQ(r.status, 0) << Describe(r);
  }
  EXPECT_EQ(e2e::AccountOf(a), idA) << "the old computer keeps its company offline, not a new account";
}

}  // namespace
