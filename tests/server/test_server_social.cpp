// Talk, rankings, friends and the post box over HTTP.
#include "server/json_io.h"
#include "server_test_util.h"

using hvtest::Members;
using hvtest::Player;
using hvtest::Reply;
using hvtest::ServerHarness;

namespace {

// The body names p as the author, whoever sends it, so a test forges a post by sending it with
// another player's credentials.
Members TalkMembers(const Player& p, const std::string& content, int64_t type = 30) {
  return {{"talk_type", type},       {"parent_no", int64_t(0)}, {"group_no", int64_t(0)},
          {"user_id", p.uniqid},     {"user_name", std::string("Captain")},
          {"user_photo", std::string("")}, {"title", std::string("talk")},
          {"content", content},      {"security", int64_t(111)}};
}

Members Score(const std::string& keyword, int64_t point, const std::string& name) {
  return {{"period", int64_t(20)}, {"keyword", keyword}, {"point", point}, {"level", int64_t(5)},
          {"name", name},          {"photo_url", std::string("")}, {"info", std::string("3")}};
}

// Tests change these members by position: [0] is the country and [1] the period, so a new member
// belongs at the end.
Members Range(const std::string& keyword, int64_t min, int64_t max) {
  return {{"local", std::string("0")}, {"period", int64_t(20)}, {"keyword", keyword},
          {"range_min", min},          {"range_max", max}};
}

// Also empty when the body is no object or lacks the list, so an empty return alone does not tell
// a refused call from an empty list.
std::vector<std::string> Names(const Reply& r, const char* list, const char* key) {
  std::vector<std::string> out;
  if (!r.doc.IsObject() || !r.doc.HasMember(list)) return out;
  for (auto& row : r.doc[list].GetArray()) out.push_back(row[key].GetString());
  return out;
}

}  // namespace

TEST(ServerTalk, PostsComeBackNewestFirstWithTheirTextIntact) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\ntalk_interval_sec = 10\n"));
  Player a = h.newPlayer(), b = h.newPlayer();
  // One text with everything that could break on the way: the '@' that the client rewrites, both
  // kinds of quote, SQL and multi-byte characters.
  const std::string tricky = "mail me @ sea@port.kr \"quoted\" '; DROP TABLE talk; -- 항구";
  ASSERT_EQ(h.send("talk/post", TalkMembers(a, tricky), a).result(), 0);
  // A second between the posts gives them different dates, so that "newest first" has one right
  // answer.
  h.now += 1;
  ASSERT_EQ(h.send("talk/post", TalkMembers(b, "second", 20), b).result(), 0);

  Reply r = h.send("talk/getList", {{"type", int64_t(0)}, {"range_min", int64_t(0)}, {"range_max", int64_t(15)}}, a);
  ASSERT_EQ(r.result(), 0) << r.body;
  // The client turns every '@' into a quote before parsing; none may be left in the text.
  EXPECT_EQ(r.body.find('@'), std::string::npos) << r.body;
  // The raw body has no '@', yet the parsed text must equal the original, so the server has to
  // send that character as a JSON escape. Type 0 in the request brings posts of both types, 30 and
  // 20.
  EXPECT_EQ(Names(r, "talk_list", "content"), (std::vector<std::string>{"second", tricky}));
  const auto& row = r.doc["talk_list"][1];
  EXPECT_EQ(std::string(row["user_id"].GetString()), a.uniqid);
  EXPECT_EQ(std::string(row["country"].GetString()), "KR");
  EXPECT_EQ(std::string(row["write_date"].GetString()), "2023-11-14 22:13:20");
  EXPECT_EQ(r.doc["talk_list"][0]["talk_type"].GetInt(), 20);
}

// Sender, text, type and interval are each broken in turn, with a fixed result for each kind of
// refusal: -5 for a foreign name, -2 for bad content, -8 for posting too soon.
TEST(ServerTalk, PostRulesAreCheckedOnTheServer) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\ntalk_interval_sec = 10\n"));
  Player a = h.newPlayer(), b = h.newPlayer();
  EXPECT_EQ(h.send("talk/post", TalkMembers(b, "as someone else"), a).result(), -5);
  EXPECT_EQ(h.send("talk/post", TalkMembers(a, ""), a).result(), -2);
  EXPECT_EQ(h.send("talk/post", TalkMembers(a, "bad type", 99), a).result(), -2);
  // The clock has not moved since the three refusals, so this also shows that a refused post does
  // not start the 10-second interval.
  ASSERT_EQ(h.send("talk/post", TalkMembers(a, "one"), a).result(), 0);
  h.now += 5;
  EXPECT_EQ(h.send("talk/post", TalkMembers(a, "too soon"), a).result(), -8);
  EXPECT_EQ(h.send("talk/post", TalkMembers(b, "others may"), b).result(), 0);
  h.now += 5;
  // Exactly 10 seconds after the accepted post is enough. The attempt refused at 5 seconds must
  // not have restarted the wait, or only 5 would have passed.
  EXPECT_EQ(h.send("talk/post", TalkMembers(a, "now fine"), a).result(), 0);
}

// Follows one board through a season: Ann 500, Bob 900 a second later, Cid 500 another second
// later. That gives Bob 1, Ann 2 and Cid 3, and later steps build on this order.
TEST(ServerRank, BoardsOrderPlayersAndTellEachTheirPlace) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nrank_season_days = 7\n"));
  Player a = h.newPlayer(), b = h.newPlayer(), c = h.newPlayer();
  ASSERT_EQ(h.send("rank/setScore", Score("World", 500, "Ann"), a).result(), 0);
  h.now += 1;
  ASSERT_EQ(h.send("rank/setScore", Score("World", 900, "Bob"), b).result(), 0);
  h.now += 1;
  Reply r = h.send("rank/setScore", Score("World", 500, "Cid"), c);
  ASSERT_EQ(r.result(), 0);
  EXPECT_EQ(r.str("keyword"), "World");
  EXPECT_EQ(r.num("my_worldrank"), 3) << "ties go to who got there first";
  EXPECT_EQ(r.num("my_point"), 500);
  EXPECT_GT(r.num("remaining_time"), 0);
  EXPECT_LE(r.num("remaining_time"), 7 * 86400);
  EXPECT_EQ(r.num("server_time"), h.now.load());

  r = h.send("rank/getList", Range("World", 0, 20), a);
  ASSERT_EQ(r.result(), 0) << r.body;
  EXPECT_EQ(Names(r, "rank_list", "name"), (std::vector<std::string>{"Bob", "Ann", "Cid"}));
  EXPECT_EQ(r.doc["rank_list"][0]["rank"].GetInt(), 1);
  EXPECT_EQ(r.doc["rank_list"][2]["rank"].GetInt(), 3);
  EXPECT_EQ(std::string(r.doc["rank_list"][1]["info"].GetString()), "3");
  EXPECT_EQ(r.num("my_rank"), 2);

  // Here the range means ranks, counted from 1 with both ends included, so 2 to 3 gives two rows
  // and leaves Bob out. The rows keep their rank on the whole board.
  r = h.send("rank/getRangeList", Range("World", 2, 3), a);
  EXPECT_EQ(Names(r, "rank_list", "name"), (std::vector<std::string>{"Ann", "Cid"}));
  EXPECT_EQ(r.doc["rank_list"][0]["rank"].GetInt(), 2);

  // Port boards add up income; Cid overtakes.
  ASSERT_EQ(h.send("rank/addScore", Score("17", 100, "Ann"), a).result(), 0);
  ASSERT_EQ(h.send("rank/addScore", Score("17", 80, "Cid"), c).result(), 0);
  // Cid's two reports add up to 80 + 80 = 160, which passes Ann's 100. The "17" board is apart
  // from "World", where Cid stays at 500.
  r = h.send("rank/addScore", Score("17", 80, "Cid"), c);
  EXPECT_EQ(r.num("my_point"), 160);
  EXPECT_EQ(r.num("my_worldrank"), 1);
  EXPECT_EQ(h.send("rank/addScore", Score("17", -5, "Cid"), c).result(), -2);
  EXPECT_EQ(h.send("rank/addScore", Score("17", int64_t(1) << 40, "Cid"), c).result(), -2) << "a 32-bit point";

  // A friends board ranks the caller among the friends named.
  std::string friends = hvtest::JsonOf({{"0", b.uniqid}, {"1", std::string("")}, {"2", std::string("hv-nobody")}});
  Members m = Range("World", 0, 20);
  m.push_back({"friend_list", friends});
  // The caller is ranked without being named in the list. Ann is not named, so Cid comes second
  // here instead of third, and the empty and the unknown id are passed over without an error.
  r = h.send("rank/getFriendList", m, c);
  ASSERT_EQ(r.result(), 0) << r.body;
  EXPECT_EQ(Names(r, "rank_list", "name"), (std::vector<std::string>{"Bob", "Cid"}));
  EXPECT_EQ(r.num("my_rank"), 2);

  // A new season starts an empty board.
  h.now += 7 * 86400;
  // Moving on by a whole season's length reaches the next season from any point of the current
  // one. Rank 0 stands for a caller with no score on the board.
  r = h.send("rank/getList", Range("World", 0, 20), a);
  EXPECT_TRUE(Names(r, "rank_list", "name").empty());
  EXPECT_EQ(r.num("my_rank"), 0);
}

// The score was sent without a country, so the server itself must have placed the player under KR
// for one country board to show it and the other to stay empty.
TEST(ServerRank, CountryBoardsAndEvents) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer();
  ASSERT_EQ(h.send("rank/setScore", Score("World", 10, "Ann"), a).result(), 0);
  Members kr = Range("World", 0, 20), jp = kr;
  kr[0].second = std::string("KR");
  jp[0].second = std::string("JP");
  EXPECT_EQ(Names(h.send("rank/getList", kr, a), "rank_list", "name").size(), 1u);
  EXPECT_TRUE(Names(h.send("rank/getList", jp, a), "rank_list", "name").empty());
  Members wrong = Range("World", 0, 20);
  wrong[1].second = int64_t(30);
  EXPECT_EQ(h.send("rank/getList", wrong, a).result(), -2) << "only the season period exists";

  // The event goes straight into the database. Its rewards are expected back in the order of their
  // ranks, 1 to 3 before 4 to 10.
  h.sql("INSERT INTO rank_events(id, keyword, date_start, date_end) VALUES (1, 'World', '2023-11-01', '2023-11-30');"
        "INSERT INTO rank_event_rewards(event_id, item_name, reward_item, item_count, rank_from, rank_to, message)"
        " VALUES (1, 'Stars', 201, 50, 1, 3, 'Top three'), (1, 'Gold', 200, 1000, 4, 10, 'Top ten');");
  Reply r = h.send("rank/getEventList", {{"range_min", int64_t(0)}, {"range_max", int64_t(100)}}, a);
  ASSERT_EQ(r.result(), 0) << r.body;
  ASSERT_EQ(r.doc["event_list"].Size(), 1u);
  const auto& e = r.doc["event_list"][0];
  EXPECT_EQ(std::string(e["keyword"].GetString()), "World");
  ASSERT_EQ(e["reward"].Size(), 2u);
  EXPECT_EQ(e["reward"][1]["rank_to"].GetInt(), 10);
  EXPECT_EQ(e["reward"][0]["reward_item"].GetInt(), 201);
}

// Only ids bound under the same social type are found: "fb-b" leads to player b, while the unknown
// id yields no row and no error.
TEST(ServerFriends, VerifyFindsThePlayersBehindSocialIds) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  ASSERT_EQ(h.send("user/setInfo", {{"level", int64_t(23)}}, b).result(), 0);
  ASSERT_EQ(h.send("user/bindSNS", {{"social_type", int64_t(10)}, {"snsid", std::string("fb-b")}}, b).result(), 0);
  std::string list = hvtest::JsonOf({{"0", std::string("fb-b")}, {"1", std::string("fb-unknown")}});
  Reply r = h.send("user/verifyFriends", {{"social_type", int64_t(10)}, {"friend_list", list}}, a);
  ASSERT_EQ(r.result(), 0) << r.body;
  ASSERT_EQ(r.doc["friend_list"].Size(), 1u);
  const auto& f = r.doc["friend_list"][0];
  EXPECT_EQ(std::string(f["uniqid"].GetString()), b.uniqid);
  EXPECT_EQ(std::string(f["social_id"].GetString()), "fb-b");
  EXPECT_EQ(f["social_type"].GetInt(), 10);
  EXPECT_EQ(f["level"].GetInt(), 23);
  // The list must be an object with the index as key, as built above; an array is refused with -2.
  EXPECT_EQ(h.send("user/verifyFriends", {{"social_type", int64_t(10)}, {"friend_list", std::string("[1]")}}, a).result(), -2);
}

TEST(ServerMail, FriendGiftsFollowTheServersRules) {
  ServerHarness h;
  // The interval of 28800 seconds is 8 hours, and item 202, one at a time, is the only gift
  // allowed.
  ASSERT_TRUE(h.start("rate_per_second = 0\nmail_interval_sec = 28800\nmail_items = 202\nmail_item_max = 1\n"));
  Player a = h.newPlayer(), b = h.newPlayer();
  // The member is spelled "reciver" in the request, so the spelling has to stay as it is.
  auto mail = [&](const Player& from, const std::string& to, int64_t item, int64_t count) {
    return h.send("pobox/send",
                  {{"sender_id", from.uniqid}, {"sender_name", std::string("Ann")}, {"reciver", to},
                   {"title", std::string("Gift")}, {"message", std::string("A gift has arrived.")},
                   {"item_id", item}, {"item_count", count}},
                  from);
  };
  ASSERT_EQ(mail(a, b.uniqid, 202, 1).result(), 0);
  EXPECT_EQ(mail(a, b.uniqid, 202, 1).result(), -8) << "once per 8 hours";
  // The answer is -1 and not -8 although a has just sent a gift; the same holds for the unknown
  // receiver in the next check.
  EXPECT_EQ(mail(a, a.uniqid, 202, 1).result(), -1) << "not to oneself";
  EXPECT_EQ(mail(a, "hv-nobody", 202, 1).result(), -1);
  EXPECT_EQ(mail(b, a.uniqid, 999, 1).result(), -5) << "only the allowed gift";
  EXPECT_EQ(mail(b, a.uniqid, 202, 50).result(), -5) << "and only so many";
  // The login is valid for b while the body names a as the sender, so only a comparison of the two
  // can refuse it.
  Player posing{b.uniqid, b.secret};
  Reply forged = h.send("pobox/send", {{"sender_id", a.uniqid}, {"reciver", a.uniqid}}, posing);
  EXPECT_EQ(forged.result(), -5) << "no sending in another's name";

  Reply box = h.send("pobox/getList", {}, b);
  ASSERT_EQ(box.result(), 0);
  ASSERT_EQ(box.doc["mail_list"].Size(), 1u);
  const auto& m = box.doc["mail_list"][0];
  EXPECT_EQ(std::string(m["sender_id"].GetString()), a.uniqid);
  EXPECT_EQ(m["item_id"].GetInt(), 202);
  // m points into box.doc, so box has to outlive its use.
  int64_t no = m["mail_no"].GetInt64();

  // The refused attempt must leave the mail in place, since b collects it right after.
  EXPECT_EQ(h.send("pobox/check", {{"mail_no", no}}, a).result(), -1) << "not the sender's to collect";
  EXPECT_EQ(h.send("pobox/check", {{"mail_no", no}}, b).result(), 0);
  EXPECT_EQ(h.send("pobox/check", {{"mail_no", no}}, b).result(), -1) << "collected once";
  EXPECT_EQ(h.send("pobox/getList", {}, b).doc["mail_list"].Size(), 0u);

  h.now += 28800;
  EXPECT_EQ(mail(a, b.uniqid, 202, 1).result(), 0);
}

TEST(ServerText, KeptTextIsValidUtf8WithinWhatTheGameShows) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nsignups_per_hour = 0\ntalk_interval_sec = 0\n"));
  Player a = h.newPlayer();
  // Each of these characters takes 3 bytes in UTF-8, so the text is 192 bytes long but 64
  // characters. It passes only if the limit counts characters.
  std::string korean64;
  for (int i = 0; i < 64; ++i) korean64 += "항";
  // The body as the game sends it, with `raw` put in place of the post's text as it stands
  // (JSON escapes and bytes that a JSON writer would never produce).
  auto post = [&](const std::string& raw, const char* member = "content") {
    Members m = TalkMembers(a, "PLACE");
    // For "user_name" the marker then stands in two members. The replacement below takes the first
    // one in the body, which is the name as long as it is written before the content.
    for (auto& [k, v] : m)
      if (k == member) v = std::string("PLACE");
    // raw() is given no player, so the account and application fields have to be put into the body
    // here.
    for (auto [k, v] : std::initializer_list<std::pair<const char*, std::string>>{
             {"cmd", "talk/post"}, {"uniqid", a.uniqid}, {"appid", "102"}, {"apppw", "0000"}, {"secret", a.secret}})
      m.push_back({k, v});
    std::string body = hvtest::JsonOf(m);
    body.replace(body.find("PLACE"), 5, raw);
    return h.raw("/v1.2/talk/post", body).result();
  };
  // A doubled backslash sends a JSON escape, while \x puts the byte itself into the body. The
  // literals are split before "b" because b is a hex digit and would otherwise be read as part of
  // the \x escape.
  struct Case {
    const char* what;
    std::string raw;
    int result;
  } cases[] = {
      {"an escaped lone low surrogate", "a\\udc00b", -2},
      {"an escaped lone high surrogate", "a\\ud800b", -2},
      {"a surrogate encoded as bytes", "a\xED\xB0\x80" "b", -2},
      {"an overlong slash", "a\xC0\xAF" "b", -2},
      {"a byte that starts nothing", "a\xFF" "b", -2},
      {"a NUL", "a\\u0000b", -2},
      {"64 characters, as the talk box takes", korean64, 0},
      {"65 characters", korean64 + "a", -2},
      {"an escaped pair (an emoji)", "ok \\ud83d\\ude00", 0},
  };
  for (const Case& k : cases) EXPECT_EQ(post(k.raw), k.result) << k.what;
  EXPECT_EQ(post("\\udc00", "user_name"), -2) << "names too";

  Reply card = h.send("user/savePlayerData",
                      {{"keyword", std::string("card")}, {"data", std::string("{\"name\":\"x\\udc00\"}")}}, a);
  EXPECT_EQ(card.result(), -2) << "text inside a player card too";

  Reply r = h.send("talk/getList", {{"type", int64_t(0)}, {"range_min", int64_t(0)}, {"range_max", int64_t(15)}}, a);
  ASSERT_EQ(r.result(), 0) << r.body;
  // Only the two accepted posts were kept. The pair d83d de00 is U+1F600, stored as the four bytes
  // F0 9F 98 80. The clock stood still between the posts, so the newest must come first even
  // within one second.
  EXPECT_EQ(Names(r, "talk_list", "content"), (std::vector<std::string>{"ok \xF0\x9F\x98\x80", korean64}));
  EXPECT_TRUE(hvserver::ValidText(r.body));
}
