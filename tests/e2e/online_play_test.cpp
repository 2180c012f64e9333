// Two players of the real game against a real harbovale-server: each game process has its own
// data folder, plays scripts headless, and the test checks what the server then holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

TEST_F(OnlinePlay, BothPlayersReachTheWorldBoardAfterTheirVoyages) {
  const std::string a = folder("player_a"), b = folder("player_b");
  auto results = e2e::PlayTogether({{a, "voyage.txt"}, {b, "voyage.txt"}}, server_.discoveryURL());
  for (const PlayResult& r : results) ASSERT_EQ(r.status, 0) << Describe(r);
  const std::string idA = e2e::AccountOf(a), idB = e2e::AccountOf(b);
  ASSERT_FALSE(idA.empty());
  ASSERT_FALSE(idB.empty());
  EXPECT_NE(idA, idB) << "two data folders are two players";

  rapidjson::Document board = worldBoard();
  ASSERT_TRUE(board.IsObject() && board.HasMember("rank_list"));
  const auto& rows = board["rank_list"];
  ASSERT_EQ(rows.Size(), 2u);
  EXPECT_GE(Int(rows[0], "score"), Int(rows[1], "score"));
  EXPECT_GT(Int(rows[1], "score"), 0);
  std::set<std::string> ids = {Str(rows[0], "uniqid"), Str(rows[1], "uniqid")};
  EXPECT_EQ(ids, (std::set<std::string>{idA, idB}));
}

}  // namespace
