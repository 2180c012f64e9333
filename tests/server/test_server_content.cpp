// Operator content over HTTP: notices, ads, gifts, coupons and the logs.
#include "server_test_util.h"

using hvtest::Player;
using hvtest::Reply;
using hvtest::ServerHarness;

TEST(ServerContent, NoticesAndAdsFollowLanguageAndTime) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  int64_t t = h.now;
  // A 0 in starts_at or ends_at means no bound on that side. Notice 4 ended one second before t
  // and notice 5 starts 100 seconds after it, so both are left out whatever their language.
  h.sql("INSERT INTO notices(notice_no, notice_type, contents, image_url, link_url, language, starts_at, ends_at) VALUES"
        "(1, 1, 'For everyone', 'https://img/1.png', 'https://x/1', '', 0, 0),"
        "(2, 1, '한국어 공지', '', '', 'ko', 0, 0),"
        "(3, 1, 'English only', '', '', 'en', 0, 0),"
        "(4, 1, 'Over', '', '', '', 0, " + std::to_string(t - 1) + "),"
        "(5, 1, 'Later', '', '', '', " + std::to_string(t + 100) + ", 0);"
        "INSERT INTO ads(ad_no, ad_type, banner_url, link_url, admob_key, active) VALUES"
        "(7, 20, 'https://b/7.png', 'https://l/7', 'unit-7', 1), (8, 20, '', '', '', 0);");
  Reply r = h.send("notice/getList", {});
  ASSERT_EQ(r.result(), 0) << r.body;
  // Notice 1 has an empty language and goes to everyone, and notice 2 matches the Korean that the
  // harness's requests count as. Notice 3 is dropped for its language alone.
  ASSERT_EQ(r.doc["notice_list"].Size(), 2u);
  EXPECT_EQ(r.doc["notice_list"][0]["notice_no"].GetInt(), 1);
  EXPECT_EQ(std::string(r.doc["notice_list"][0]["image_url"].GetString()), "https://img/1.png");
  EXPECT_EQ(std::string(r.doc["notice_list"][1]["contents"].GetString()), "한국어 공지");

  r = h.send("ad/getList", {{"screen_width", int64_t(320)}, {"ad_type", int64_t(20)}});
  // Ad 8 has the same type but active is 0, so only ad 7 is listed.
  ASSERT_EQ(r.doc["ad_list"].Size(), 1u);
  EXPECT_EQ(std::string(r.doc["ad_list"][0]["admob_key"].GetString()), "unit-7");
  EXPECT_EQ(std::string(r.doc["ad_list"][0]["ad_banner_url"].GetString()), "https://b/7.png");

  Player p = h.newPlayer();
  EXPECT_EQ(h.send("notice/setLog", {{"notice_no", int64_t(1)}, {"hold_type", int64_t(10)}}, p).result(), 0);
  // The ad commands carry the ad's number in notice_no, and no account is needed. The next call
  // sends the same number as a string and is refused for its type.
  EXPECT_EQ(h.send("ad/setShow", {{"notice_no", int64_t(7)}, {"hold_type", int64_t(10)}}).result(), 0);
  EXPECT_EQ(h.send("ad/setClick", {{"notice_no", std::string("7")}}).result(), -2);
}

TEST(ServerContent, GiftsAreHandedOutOncePerAccount) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  // A NULL target_id offers the gift to everyone. The second row looks up b's account id from its
  // uniqid, so b must have signed up before this runs.
  h.sql("INSERT INTO gifts(gift_no, target_id, sender, item_id, item_count, message) VALUES"
        "(1, NULL, 'Harbour master', 200, 500, 'Welcome'),"
        "(2, (SELECT id FROM accounts WHERE uniqid = '" + b.uniqid + "'), 'Ops', 201, 5, 'Sorry');");
  Reply r = h.send("gift/getList", {{"sns_id", std::string("fb-a")}}, a);
  ASSERT_EQ(r.result(), 0) << r.body;
  ASSERT_EQ(r.doc["gift_list"].Size(), 1u) << "b's gift is b's";
  EXPECT_EQ(std::string(r.doc["gift_list"][0]["sender"].GetString()), "Harbour master");
  EXPECT_EQ(h.send("gift/getList", {}, b).doc["gift_list"].Size(), 2u);

  EXPECT_EQ(h.send("gift/setLog", {{"gift_no", int64_t(1)}}, a).result(), 0);
  // The first call took the gift, so a repeat is refused with -1 and cannot pay twice.
  EXPECT_EQ(h.send("gift/setLog", {{"gift_no", int64_t(1)}}, a).result(), -1);
  EXPECT_EQ(h.send("gift/setLog", {{"gift_no", int64_t(2)}}, a).result(), -1) << "not offered to a";
  EXPECT_EQ(h.send("gift/getList", {}, a).doc["gift_list"].Size(), 0u);
  // Claims are held per account: a taking gift 1 leaves it open to b.
  EXPECT_EQ(h.send("gift/setLog", {{"gift_no", int64_t(1)}}, b).result(), 0);
}

TEST(ServerContent, CouponsPayOncePerAccountAndRespectTheirUses) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer(), c = h.newPlayer();
  // Coupon 2 is not listed, but its code can still be redeemed. A max_uses of 0 sets no limit, as
  // both a and b redeem SEA-2024, while ONCE allows two uses in all.
  h.sql("INSERT INTO coupons(coupon_no, item_id, item_count, message, link_url, image_url, listed) VALUES"
        "(1, 201, 30, 'Thirty stars', 'https://c/1', 'https://c/1.png', 1), (2, 200, 9, 'Hidden', '', '', 0);"
        "INSERT INTO coupon_codes(code, coupon_no, max_uses) VALUES ('SEA-2024', 1, 0), ('ONCE', 2, 2);");
  Reply list = h.send("coupon/getList", {});
  ASSERT_EQ(list.doc["coupon_list"].Size(), 1u);
  EXPECT_EQ(list.doc["coupon_list"][0]["item_count"].GetInt(), 30);

  auto verify = [&](const Player& p, const std::string& code) {
    return h.send("coupon/verify", {{"coupon_num", code}}, p);
  };
  // Blanks around the code and the case of its letters do not matter, so this matches SEA-2024.
  // The exact spelling that follows counts as a second use by the same account and is refused.
  Reply r = verify(a, "  sea-2024 ");
  ASSERT_EQ(r.result(), 0) << r.body;
  EXPECT_EQ(r.doc["reward"]["item_id"].GetInt(), 201);
  EXPECT_EQ(r.doc["reward"]["coupon_no"].GetInt(), 1);
  r = verify(a, "SEA-2024");
  EXPECT_EQ(r.result(), -1);
  EXPECT_FALSE(r.str("result_message").empty()) << "the client shows this text";
  EXPECT_EQ(verify(b, "SEA-2024").result(), 0);
  EXPECT_EQ(verify(a, "NOPE").result(), -1);
  // The quotes must be taken as part of the code's text. Spliced into a query they could match
  // some row; here they get the same -1 as any unknown code.
  EXPECT_EQ(verify(a, "' OR '1'='1").result(), -1);

  EXPECT_EQ(verify(a, "ONCE").result(), 0);
  EXPECT_EQ(verify(b, "ONCE").result(), 0);
  // The uses are counted over all accounts: a and b took both, so c is refused although it never
  // redeemed this code.
  EXPECT_EQ(verify(c, "ONCE").result(), -1) << "two uses only";
  EXPECT_EQ(h.send("coupon/setLog", {{"coupon_no", int64_t(1)}}, a).result(), 0);
}

TEST(ServerContent, LogsAreKeptAndOldOnesPruned) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nlog_keep_days = 1\n"));
  Player a = h.newPlayer();
  hvtest::Members log = {{"value", int64_t(-300)}, {"total", int64_t(1200)}, {"level", int64_t(4)},
                         {"type", std::string("Gold")}, {"label", std::string("Buy ship")}};
  EXPECT_EQ(h.send("log/setCurrencyLog", log, a).result(), 0);
  EXPECT_EQ(h.send("log/setCurrencyLog", {{"value", int64_t(1)}}, a).result(), -2) << "type is needed";
  h.server.stop();
  // Two days is past the one day that log_keep_days allows, so the logged row is now due for
  // removal.
  h.now += 2 * 86400;
  hvserver::GameServer again;
  hvserver::ServerOptions o;
  o.dataDir = h.dir.path();
  // The second server reads the same moved clock. It is declared after h, so it is destroyed first
  // and the captured reference stays valid.
  o.clock = [&] { return h.now.load(); };
  std::string error;
  ASSERT_TRUE(again.start(o, error)) << error;
  again.stop();
  // No request is sent to the second server, so the pruning happens between its start and its
  // stop.
  EXPECT_EQ(h.value("SELECT COUNT(*) FROM currency_log"), "0");
}

TEST(ServerContent, PolicyAndHelpPages) {
  ServerHarness h;
  hvtest::WriteFile(h.dir.file("help.html"), "<p>our help</p>");
  ASSERT_TRUE(h.start());
  // The reply must equal the file exactly, so nothing from the query, such as the script tag, is
  // copied into the page.
  auto res = h.http->Get("/v1.2/wallpage/cshome?appid=102&uniqid=<script>");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "<p>our help</p>");
  // This test writes no policy file, so the page has to be there without one. The stray & at the
  // start of the query must not upset the request.
  res = h.http->Get("/v1.2/wallpage/viewPPolicy?&appid=102");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("Privacy"), std::string::npos);
}
