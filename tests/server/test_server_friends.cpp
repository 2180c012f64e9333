// The game's own social service (social/*) and the operators' command line.
#include <cstdio>

#include "server/admin.h"
#include "server_test_util.h"

using hvtest::Members;
using hvtest::Player;
using hvtest::Reply;
using hvtest::ServerHarness;

namespace {

// Signs the request as p, so calling it again for the same player renames the account instead of
// giving it a second id.
Reply Login(ServerHarness& h, const Player& p, const std::string& name) {
  return h.send("social/login", {{"name", name}}, p);
}

// Runs the admin command line against the harness's folder; out and err collect its text.
int Admin(ServerHarness& h, std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
  args.insert(args.begin(), {"--data", h.dir.path()});
  // RunAdmin writes to FILE streams, so temporary files stand in for the terminal; each disappears
  // once it is closed.
  FILE* o = std::tmpfile();
  FILE* e = std::tmpfile();
  // The harness's clock is passed in, so a time such as now + 60 means the same to the command and
  // to the server under test.
  const int rc = hvserver::RunAdmin(args, o, e, h.now.load());
  // Both files are read and closed even when the caller wants neither text. The rewind is needed
  // because writing left the position at the end.
  for (auto [file, text] : {std::pair{o, out}, std::pair{e, err}}) {
    std::rewind(file);
    std::string s;
    // c must be an int: in a char, a byte of 0xff could not be told from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) s += char(c);
    if (text) *text = s;
    std::fclose(file);
  }
  return rc;
}

}  // namespace

TEST(ServerSocial, SignInGivesAStableIdThatTheFriendCheckFinds) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer();
  EXPECT_EQ(h.send("social/me", {}, a).result(), -1) << "not signed in yet";
  // The spaces around the name are there to be trimmed; the reply must say "Ann".
  Reply first = Login(h, a, "  Ann ");
  ASSERT_EQ(first.result(), 0) << first.body;
  const std::string id = first.str("id");
  // rfind from position 0 can match only at the very start, so this is a test for the prefix.
  EXPECT_EQ(id.rfind("sn", 0), 0u);
  EXPECT_EQ(first.str("name"), "Ann");
  Reply again = Login(h, a, "Anna");
  EXPECT_EQ(again.str("id"), id) << "a second sign-in renames, the id stays";
  EXPECT_EQ(h.send("social/me", {}, a).str("name"), "Anna");

  // The id is the account's cloud id of social type 10: the friend check finds it, and
  // nobody else can bind or upload under it.
  Player b = h.newPlayer();
  // friend_list is a JSON object packed into a string. It names two ids, and the unknown one is
  // dropped rather than failing the call, so one row comes back.
  Reply check = h.send("user/verifyFriends",
                       {{"social_type", int64_t(10)}, {"friend_list", "{\"0\":\"" + id + "\",\"1\":\"snnobody\"}"}}, b);
  ASSERT_EQ(check.result(), 0) << check.body;
  ASSERT_EQ(check.doc["friend_list"].Size(), 1u);
  EXPECT_EQ(std::string(check.doc["friend_list"][0]["uniqid"].GetString()), a.uniqid);
  // The same bind gives -5 for b and 0 for a, since the id belongs to a already.
  EXPECT_EQ(h.send("user/bindSNS", {{"social_type", int64_t(10)}, {"snsid", id}}, b).result(), -5);
  EXPECT_EQ(h.send("user/bindSNS", {{"social_type", int64_t(10)}, {"snsid", id}}, a).result(), 0);

  // Three spaces count as empty because the name is trimmed first, and a number is refused rather
  // than turned into text.
  struct Case {
    const char* what;
    Members members;
    int result;
  } bad[] = {
      {"no name", {}, -2},
      {"an empty name", {{"name", std::string("   ")}}, -2},
      {"a name too long", {{"name", std::string(65, 'x')}}, -2},
      {"control characters", {{"name", std::string("Ann\x1b[31m")}}, -2},
      {"a number", {{"name", int64_t(5)}}, -2},
  };
  // b's own credentials are valid, so -2 comes from the name and not from a failed sign-in, which
  // answers -4 below.
  for (const Case& c : bad) EXPECT_EQ(h.send("social/login", c.members, b).result(), c.result) << c.what;
  EXPECT_EQ(h.send("social/login", {{"name", std::string("x")}}, Player{b.uniqid, "wrong"}).result(), -4);
  EXPECT_EQ(h.send("social/login", {{"name", std::string("x")}}, Player{a.uniqid, b.secret}).result(), -4)
      << "another account's id with one's own secret";
}

TEST(ServerSocial, InviteCodesMakeFriendsBothWays) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer(), c = h.newPlayer();
  EXPECT_EQ(h.send("social/invite", {}, a).result(), -1) << "sign in first";
  ASSERT_EQ(Login(h, a, "Ann").result(), 0);
  ASSERT_EQ(Login(h, b, "Bo").result(), 0);
  Reply invite = h.send("social/invite", {}, a);
  const std::string code = invite.str("code");
  ASSERT_EQ(code.size(), 8u) << invite.body;
  // Asking again must not replace the code, or one already handed to a friend would stop working.
  EXPECT_EQ(h.send("social/invite", {}, a).str("code"), code) << "the code stays the account's";

  std::string lower = code;
  // The cast matters because tolower is undefined for a negative char.
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // The refusals run before the one successful add, so the friend lists at the end also show that
  // they left nothing behind.
  EXPECT_EQ(h.send("social/addFriend", {{"code", code}}, a).result(), -1) << "one's own code";
  EXPECT_EQ(h.send("social/addFriend", {{"code", code}}, c).result(), -1) << "not signed in";
  // SQL in the code must be treated as plain text that matches no invitation.
  EXPECT_EQ(h.send("social/addFriend", {{"code", std::string("' OR 1=1 --")}}, b).result(), -1);
  // Lower case and surrounding spaces are both accepted; the reply names the inviter, not the
  // caller.
  Reply added = h.send("social/addFriend", {{"code", " " + lower + " "}}, b);
  ASSERT_EQ(added.result(), 0) << added.body;
  EXPECT_EQ(added.str("name"), "Ann");
  EXPECT_EQ(h.send("social/addFriend", {{"code", code}}, b).result(), 0) << "adding twice changes nothing";

  // Only b called addFriend, yet each side must list the other. Exactly one row each also shows
  // that the second add made no duplicate.
  for (const auto& [who, other] : {std::pair{a, std::string("Bo")}, std::pair{b, std::string("Ann")}}) {
    Reply f = h.send("social/friends", {}, who);
    ASSERT_EQ(f.result(), 0) << f.body;
    ASSERT_EQ(f.doc["data"].Size(), 1u);
    EXPECT_EQ(std::string(f.doc["data"][0]["name"].GetString()), other);
    EXPECT_TRUE(f.doc["data"][0]["installed"].GetBool());
  }
}

TEST(ServerSocial, SharesArePostsOnTheTalkBoard) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\ntalk_interval_sec = 10\n"));
  Player a = h.newPlayer();
  Members share = {{"title", std::string("Rank up")}, {"text", std::string("World rank 3!")},
                   {"link", std::string("https://harbovale.example")}, {"image", std::string("javascript:x")}};
  // A refused share does not start the talk interval: the one after signing in succeeds although
  // the clock has not moved.
  EXPECT_EQ(h.send("social/share", share, a).result(), -1) << "sign in first";
  ASSERT_EQ(Login(h, a, "Ann").result(), 0);
  ASSERT_EQ(h.send("social/share", share, a).result(), 0);
  EXPECT_EQ(h.send("social/share", share, a).result(), -8) << "the talk interval holds for shares too";
  // Still inside the interval, yet the answer is -2 and not -8, so the text is checked before the
  // waiting time.
  EXPECT_EQ(h.send("social/share", {{"text", std::string(601, 'x')}}, a).result(), -2);
  Reply list = h.send("talk/getList", {{"type", int64_t(0)}, {"range_min", int64_t(0)}, {"range_max", int64_t(15)}});
  ASSERT_EQ(list.result(), 0);
  // One row only: none of the refused shares was stored.
  ASSERT_EQ(list.doc["talk_list"].Size(), 1u);
  const auto& row = list.doc["talk_list"][0];
  EXPECT_EQ(row["talk_type"].GetInt(), 40);
  // The content is the text and the link joined by a line break; the title is not part of it.
  EXPECT_EQ(std::string(row["content"].GetString()), "World rank 3!\nhttps://harbovale.example");
  EXPECT_EQ(std::string(row["user_name"].GetString()), "Ann");
  // The image given was a javascript: address, which is dropped while the share itself goes
  // through.
  EXPECT_EQ(std::string(row["user_photo"].GetString()), "");
  // Players cannot post shares as ordinary talk.
  Members talk = {{"talk_type", int64_t(40)}, {"content", std::string("fake share")}};
  // Steps well past the 10 second interval, so the refusal below is about the type and not about
  // posting too soon.
  h.now += 60;
  EXPECT_EQ(h.send("talk/post", talk, a).result(), -2);
}

TEST(ServerAdmin, OperatorsAddContentAndListPlayers) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer();
  ASSERT_EQ(Login(h, a, "Ann").result(), 0);
  std::string out, err;
  // The notice ends 60 seconds from the harness's now; the clock is moved past that further down.
  ASSERT_EQ(Admin(h, {"add-notice", "--text", "Storm warning", "--language", "en", "--until",
                      std::to_string(h.now.load() + 60)},
                  &out),
            0);
  EXPECT_EQ(out, "notice 1 added\n");
  ASSERT_EQ(Admin(h, {"add-ad", "--banner", "https://b.example/1.png", "--link", "https://b.example"}), 0);
  ASSERT_EQ(Admin(h, {"add-gift", "--item", "200", "--count", "500", "--to", a.uniqid}), 0);
  // Entered in lower case here and redeemed in upper case below, so the spelling of a code does
  // not depend on case.
  ASSERT_EQ(Admin(h, {"add-coupon", "--code", "fair-winds", "--item", "201", "--count", "3", "--uses", "1"}), 0);

  Reply notices = h.send("notice/getList", {}, a);
  EXPECT_EQ(notices.doc["notice_list"].Size(), 0u) << "the notice is for English players";
  // Built by hand because the language has to be "en" here; the plain send above gets no English
  // notice.
  Reply en = h.raw("/v1.2/notice/getList",
                   R"({"cmd":"notice/getList","uniqid":"","appid":"102","apppw":"0000","language":"en"})");
  ASSERT_EQ(en.doc["notice_list"].Size(), 1u) << en.body;
  // One second past the end given with --until.
  h.now += 61;
  en = h.raw("/v1.2/notice/getList", R"({"cmd":"notice/getList","uniqid":"","appid":"102","apppw":"0000","language":"en"})");
  EXPECT_EQ(en.doc["notice_list"].Size(), 0u) << "ended";
  EXPECT_EQ(h.send("ad/getList", {}, a).doc["ad_list"].Size(), 1u);
  Reply gifts = h.send("gift/getList", {}, a);
  ASSERT_EQ(gifts.doc["gift_list"].Size(), 1u);
  EXPECT_EQ(h.send("gift/getList", {}, h.newPlayer()).doc["gift_list"].Size(), 0u) << "a gift for Ann only";
  // This takes the coupon's single use, which is why the next player is turned away.
  Reply coupon = h.send("coupon/verify", {{"coupon_num", std::string("FAIR-WINDS")}}, a);
  EXPECT_EQ(coupon.result(), 0) << coupon.body;
  EXPECT_EQ(h.send("coupon/verify", {{"coupon_num", std::string("fair-winds")}}, h.newPlayer()).result(), -1)
      << "one use only";

  ASSERT_EQ(Admin(h, {"list-players"}, &out), 0);
  EXPECT_NE(out.find(a.uniqid), std::string::npos);
  EXPECT_NE(out.find("Ann"), std::string::npos);

  // Each complaint is a fragment to look for in the error text, not the whole message. The
  // FAIR-WINDS row relies on the coupon added above, so it fails if that step is removed.
  struct Case {
    std::vector<std::string> args;
    const char* complaint;
  } bad[] = {
      {{"add-notice"}, "needs --text"},
      {{"add-notice", "--text", "x", "--colour", "red"}, "does not take --colour"},
      {{"add-ad", "--banner", "file:///etc/passwd", "--link", "https://x"}, "--banner must be"},
      {{"add-gift", "--item", "-1", "--count", "1"}, "--item must be"},
      {{"add-gift", "--item", "200", "--count", "1", "--to", "hvnobody"}, "no player"},
      {{"add-coupon", "--code", "FAIR-WINDS", "--item", "201", "--count", "1"}, "exists already"},
      {{"add-coupon", "--code", "bad code;", "--item", "201", "--count", "1"}, "--code must be"},
      {{"add-notice", "--text", "x", "--from", "100", "--until", "50"}, "--until must come after"},
      {{"launch-missiles"}, "unknown command"},
      {{"add-notice", "--text"}, "needs a value"},
  };
  for (const Case& c : bad) {
    // Admin overwrites err on every call, so a message from an earlier case cannot satisfy a later
    // one.
    EXPECT_EQ(Admin(h, c.args, nullptr, &err), 2) << c.complaint;
    EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
  }
  // Calls RunAdmin directly, because the helper always adds --data.
  EXPECT_EQ(hvserver::RunAdmin({"list-players"}, stdout, stderr), 2) << "no --data";
}

TEST(ServerSocial, PlayersPicturesAreDrawnFromTheirIds) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  auto get = [&](const std::string& path) { return h.http->Get(path.c_str()); };
  auto a = get("/v1.2/social/sn0123456789abcdef/picture?width=55");
  // Stops here if the request itself failed, since the lines below look inside the reply.
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->get_header_value("Content-Type"), "image/png");
  // The first eight bytes of every PNG file are this fixed signature.
  EXPECT_EQ(a->body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(get("/v1.2/social/sn0123456789abcdef/picture?width=55")->body, a->body) << "the same id, the same picture";
  EXPECT_NE(get("/v1.2/social/snfedcba9876543210/picture?width=55")->body, a->body);
  EXPECT_EQ(get("/v1.2/social/sn0123456789abcdef/picture?width=99999")->status, 200) << "the size is clamped";
  // The last path is the id that worked above in upper case: ids are matched exactly, not folded.
  for (const char* bad : {"/v1.2/social/../etc/picture", "/v1.2/social/hv0123/picture", "/v1.2/social/SN0123456789ABCDEF/picture"})
    EXPECT_EQ(get(bad)->status, 404) << bad;
}
