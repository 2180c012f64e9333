// Notices, ads, gifts, coupons, the post box, talk and friends: the client's handlers on
// recorded replies (good and hostile), the request members it sends, and its timing rules.
#include <gtest/gtest.h>

#include <functional>

#include "online/json_helpers.h"
#include "online/quor_network.h"
#include "online/server_content.h"
#include "tests/online/services_fixture.h"

namespace {

QuorNetwork* Net() { return QuorNetwork::share(); }

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A list member of n copies of one element.
std::string ListOf(const std::string& element, size_t n) {
  // The comma goes in front of each element but the first: ListOf("{}", 2) gives [{},{}] and n = 0
  // gives [].
  std::string out = "[";
  for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + element;
  return out + "]";
}

}  // namespace

// Recorded replies of every list command, one case each: what the lists hold afterwards.
TEST_F(ServicesTest, RecordedRepliesFillTheLists) {
  // The replies of a case are handed over in order and check runs once after the last, so a second
  // reply shows what it does to the first one's entries: merged, ignored or replaced.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> replies;  // tag, body
    std::function<void()> check;
  } cases[] = {
      {"notices, the same number twice keeps one with the later texts",
       {{"notice/getList",
         R"({"result":0,"cmd":"notice/getList","notice_list":[{"notice_no":7,"notice_type":1,"contents":"old","image_url":"","link_url":"https://a"},{"notice_no":9,"notice_type":2,"contents":"nine","image_url":"","link_url":""}]})"},
        {"notice/getList",
         R"({"result":0,"cmd":"notice/getList","notice_list":[{"notice_no":7,"notice_type":1,"contents":"new","image_url":"","link_url":"https://b"}]})"}},
       [] {
         // An ASSERT in a check leaves the lambda, not the test: it guards the pointers read below
         // it, and the loop still goes on to the next case.
         ASSERT_EQ(M_Notice_GetCount(), 2);
         // Notice 7 came twice. Its texts were rewritten in place, so it is still at index 0, and
         // notice 9, which the second reply does not mention, is still there.
         EXPECT_EQ(M_Notice_GetByIndex(0)->contents, "new");
         EXPECT_EQ(M_Notice_GetByIndex(0)->linkURL, "https://b");
         EXPECT_EQ(M_Notice_Get(9)->type, 2);
         EXPECT_EQ(M_Notice_GetByIndex(2), nullptr);
         EXPECT_EQ(M_Notice_GetByIndex(-1), nullptr);
       }},
      {"ads keep the first object of each number",
       {{"ad/getList",
         R"({"result":0,"cmd":"ad/getList","ad_list":[{"ad_no":3,"ad_type":20,"ad_banner_url":"","ad_link_url":"https://first","admob_key":"k"},{"ad_no":3,"ad_type":20,"ad_banner_url":"","ad_link_url":"https://second","admob_key":""}]})"}},
       [] {
         ASSERT_EQ(M_Ad_GetCount(), 1);
         // Unlike a notice, a repeated ad is dropped whole: neither the second link nor its empty
         // key reaches the entry that was kept.
         EXPECT_EQ(M_Ad_Get(3)->linkURL, "https://first");
         EXPECT_EQ(M_Ad_Get(3)->admobKey, "k");
       }},
      {"gifts accumulate by number",
       {{"gift/getList",
         R"({"result":0,"cmd":"gift/getList","gift_list":[{"gift_no":1,"sender":"Harbour","item_id":200,"item_count":500,"message":"hi"},{"gift_no":2,"sender":"Port","item_id":201,"item_count":3,"message":""}]})"},
        {"gift/getList",
         R"({"result":0,"cmd":"gift/getList","gift_list":[{"gift_no":2,"sender":"Changed","item_id":1,"item_count":1,"message":""}]})"}},
       [] {
         ASSERT_EQ(M_Gift_GetCount(), 2);
         // The second reply held gift 2 again with another sender. A known number is skipped, so
         // "Port" stays, and gift 1 stays although that reply left it out.
         EXPECT_EQ(M_Gift_GetLast()->sender, "Port");
         EXPECT_EQ(M_Gift_Get(1)->itemCount, 500);
       }},
      {"the coupon list is replaced by each reply",
       {{"coupon/getList",
         R"({"result":0,"cmd":"coupon/getList","coupon_list":[{"coupon_no":1,"item_id":201,"item_count":30,"message":"a","link_url":"","image_url":""},{"coupon_no":2,"item_id":200,"item_count":9,"message":"b","link_url":"","image_url":""}]})"},
        {"coupon/getList",
         R"({"result":0,"cmd":"coupon/getList","coupon_list":[{"coupon_no":5,"item_id":201,"item_count":1,"message":"c","link_url":"","image_url":""}]})"}},
       [] {
         ASSERT_EQ(Net()->getCouponDataCount(), 1);
         EXPECT_EQ(Net()->getCouponDataByIndex(0)->couponNo, 5);
         EXPECT_EQ(Net()->getCouponData(1), nullptr);
       }},
      {"the post box is replaced, a repeated number skipped; a refusal keeps it",
       {{"pobox/getList",
         R"({"result":0,"cmd":"pobox/getList","mail_list":[{"mail_no":4,"mail_type":1,"sender_id":"hvA","sender_name":"Ann","title":"t","message":"m","item_id":202,"item_count":1},{"mail_no":4,"mail_type":1,"sender_id":"hvB","sender_name":"Bo","title":"","message":"","item_id":0,"item_count":0},{"mail_no":6,"mail_type":0,"sender_id":"","sender_name":"Us","title":"","message":"","item_id":0,"item_count":0}]})"},
        {"pobox/getList", R"({"result":-4,"cmd":"pobox/getList","mail_list":[]})"}},
       [] {
         ASSERT_EQ(Net()->getMailCount(), 2);
         EXPECT_EQ(Net()->getMail(4)->senderName, "Ann");
         EXPECT_EQ(Net()->getMailByIndex(1)->mailNo, 6);
         // States run 0 for not sent, 1 for sent and unanswered, 2 for accepted and 3 for failed
         // or refused. The reply with -4 sets 3, and its empty list does not touch the mails.
         EXPECT_EQ(Net()->getState("pobox/getList"), 3);
       }},
      {"talk posts in reply order",
       {{"talk/getList",
         R"({"result":0,"cmd":"talk/getList","talk_list":[{"talk_no":12,"parent_no":0,"talk_type":30,"group_no":0,"country":"kr","user_id":"hvA","user_name":"Ann","user_photo":"","title":"talk","content":"안녕","write_date":"2024-01-02 03:04:05","sub_count":1,"view_count":2},{"talk_no":11,"talk_type":20,"content":"bought a ship"}]})"}},
       [] {
         ASSERT_EQ(Net()->getTalkDataSize(), 2);
         const _TALKDATA* t = Net()->getTalkDataByIndex(0);
         EXPECT_EQ(t->talkNo, 12);
         EXPECT_EQ(t->content, "안녕");
         EXPECT_EQ(t->writeDate, "2024-01-02 03:04:05");
         EXPECT_EQ(t->viewCount, 2);
         EXPECT_EQ(Net()->getTalkDataByIndex(1)->talkType, 20);
         EXPECT_EQ(Net()->getTalkDataByIndex(1)->userName, "");
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net()->init();
    for (auto& [tag, body] : c.replies) Reply(tag, body);
    c.check();
  }
}

// Replies a broken or hostile server could send: nothing crashes, nothing grows without
// bound, and what was there stays when the reply is refused.
TEST_F(ServicesTest, HostileRepliesAreContained) {
  const std::string huge = Repeat("가", 40000);  // 120,000 bytes of three-byte letters
  // In the huge list all 20,000 posts have number 1. Posts are not merged by number, so the size
  // shows that the client stopped at kMaxReplyListEntries.
  struct Case {
    const char* what;
    std::string tag, body;
    std::function<void()> check;
  } cases[] = {
      {"a list of another type", "notice/getList", R"({"result":0,"notice_list":"lots"})",
       [] { EXPECT_EQ(M_Notice_GetCount(), 0); }},
      {"elements that are not objects, members of other types", "gift/getList",
       R"({"result":0,"gift_list":[1,"x",null,[2],{"gift_no":"8","sender":5,"item_id":1.5e300,"item_count":-3}]})",
       [] {
         // Four of the five elements are not objects and are passed over. The fifth is kept with
         // whatever could be read: "8" is a text and gives 0, the sender 5 gives an empty text,
         // 1.5e300 is held at INT32_MAX and -3 is taken as it is.
         ASSERT_EQ(M_Gift_GetCount(), 1);
         EXPECT_EQ(M_Gift_GetLast()->ID, 0);
         EXPECT_EQ(M_Gift_GetLast()->sender, "");
         EXPECT_EQ(M_Gift_GetLast()->itemID, INT32_MAX);
         EXPECT_EQ(M_Gift_GetLast()->itemCount, -3);
       }},
      {"a huge list", "talk/getList",
       R"({"result":0,"talk_list":)" + ListOf(R"({"talk_no":1,"content":"spam"})", 20000) + "}",
       [] { EXPECT_EQ(Net()->getTalkDataSize(), static_cast<int>(kMaxReplyListEntries)); }},
      {"a huge text is cut at a letter", "notice/getList",
       R"({"result":0,"notice_list":[{"notice_no":1,"contents":")" + huge + R"(","link_url":")" + huge + R"("}]})",
       [] {
         ASSERT_EQ(M_Notice_GetCount(), 1);
         const std::string& c = M_Notice_GetByIndex(0)->contents;
         EXPECT_LE(c.size(), kNoticeTextSize - 1);
         // Every letter is three bytes long, so a remainder of 1 or 2 would mean a letter cut
         // apart, which is broken UTF-8. With a limit of 100 bytes, for example, 33 letters or 99
         // bytes would be kept.
         EXPECT_EQ(c.size() % 3, 0u);  // whole letters only
         EXPECT_LE(M_Notice_GetByIndex(0)->linkURL.size(), kNoticeTextSize - 1);
       }},
      {"quotes written as '@'", "pobox/getList",
       "{@result@:0,@mail_list@:[{@mail_no@:3,@title@:@hello@}]}",
       [] {
         ASSERT_EQ(Net()->getMailCount(), 1);
         EXPECT_EQ(Net()->getMail(3)->title, "hello");
       }},
      {"a result of another type counts as a refusal", "coupon/getList",
       R"({"result":"0","cmd":"coupon/getList","coupon_list":[{"coupon_no":1}]})",
       [] {
         // The text "0" is not the number 0. The coupon in the same reply is not stored, and the
         // state is that of a refusal.
         EXPECT_EQ(Net()->getCouponDataCount(), 0);
         EXPECT_EQ(Net()->getState("coupon/getList"), 3);
       }},
      {"deep nesting does not parse into anything", "notice/getList",
       "{\"result\":0,\"notice_list\":" + Repeat("[", 1000000) + Repeat("]", 1000000) + "}",
       [] { EXPECT_EQ(M_Notice_GetCount(), 0); }},
      {"a friend check of another type", "user/verifyFriends",
       R"({"result":0,"friend_list":{"uniqid":"hvX"}})",
       [] { EXPECT_EQ(Net()->getFriendDataByIndex(0)->uniqid, ""); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net()->init();
    // The friend is there for the last case, which reads entry 0 through a pointer: its id must
    // still be empty after a friend_list that is an object and not a list.
    _FRIENDDATA f;
    f.socialID = "sn1";
    Net()->addFriendData(f);
    Reply(c.tag, c.body);
    // Getting here is part of the test. A million open brackets can exhaust the stack of a parser
    // that calls itself for each level, so such a body must be turned away without following it
    // down.
    c.check();
  }
}

TEST_F(ServicesTest, CouponCheck) {
  // A reward: kept for the community screen, and the use is logged.
  Net()->requestCheckCoupon("SEA-2024");
  Reply("coupon/verify",
        R"({"result":0,"cmd":"coupon/verify","reward":{"coupon_no":4,"item_id":201,"item_count":30,"message":"Thirty stars"}})");
  EXPECT_EQ(Net()->couponItemID, 201);
  EXPECT_EQ(Net()->couponItemCount, 30);
  EXPECT_EQ(Net()->couponMessage, "Thirty stars");
  EXPECT_EQ(Net()->getState("coupon/setLog"), 1);

  // A null reward leaves the fields cleared by the request.
  Net()->requestCheckCoupon("AGAIN");
  // The request clears the fields before there is an answer. Otherwise the 201 of the first coupon
  // would look like the reward of the second.
  EXPECT_EQ(Net()->couponItemID, 0);
  Reply("coupon/verify", R"({"result":0,"cmd":"coupon/verify","reward":null})");
  EXPECT_EQ(Net()->couponItemID, 0);
  EXPECT_EQ(Net()->couponMessage, "");
  EXPECT_TRUE(popups.empty());

  // A refusal shows the server's message in a popup without a title.
  Reply("coupon/verify", R"({"result":-1,"cmd":"coupon/verify","result_message":"This coupon was used."})");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].first, "");
  EXPECT_EQ(popups[0].second, "This coupon was used.");
  EXPECT_EQ(Net()->couponItemID, 0);
  EXPECT_EQ(Net()->getState("coupon/verify"), 3);
}

// The clock is the one set with SetNow, so no real time has to pass. The limit is tested at its
// edge: a second request after 30 seconds is held back, one after exactly 60 is sent.
TEST_F(ServicesTest, GiftsAndMailAreAskedForAtMostOnceAMinute) {
  SetNow(1700000000);
  for (auto [request, cmd] : {std::pair<void (QuorNetwork::*)(), const char*>{&QuorNetwork::requestGiftList, "gift/getList"},
                              {&QuorNetwork::requestMailList, "pobox/getList"}}) {
    SCOPED_TRACE(cmd);
    SetNow(1700000000);
    (Net()->*request)();
    EXPECT_EQ(Net()->getState(cmd), 1);
    // The answer moves the state from 1 to 2. Without it the state would stay 1, and a request
    // sent again could not be told from one held back.
    Reply(cmd, R"({"result":0})");
    SetNow(1700000030);
    (Net()->*request)();
    EXPECT_EQ(Net()->getState(cmd), 2) << "sent again after 30 s";
    SetNow(1700000060);
    (Net()->*request)();
    EXPECT_EQ(Net()->getState(cmd), 1) << "not sent after 60 s";
  }
}

TEST_F(ServicesTest, LastGiftIsRemovedAndLogged) {
  M_Gift_Add(1, "a", 200, 1, "");
  M_Gift_Add(2, "b", 201, 2, "");
  M_Gift_RemoveLast();
  ASSERT_EQ(M_Gift_GetCount(), 1);
  EXPECT_EQ(M_Gift_GetLast()->ID, 1);
  EXPECT_EQ(Net()->getState("gift/setLog"), 1);
  M_Gift_RemoveLast();
  M_Gift_RemoveLast();  // an empty list stays empty
  EXPECT_EQ(M_Gift_GetCount(), 0);
}

// The rule works on the mail log, which holds for each receiver the time of the last mail sent. A
// receiver need not be a friend; the friend list matters to canMailSendAnyone(), which asks
// whether some friend may be written to now.
TEST_F(ServicesTest, MailSendRuleAndLog) {
  SetNow(1700000000);
  Net()->setUniqID("hvMe");
  _FRIENDDATA friendA;
  friendA.socialID = "snA";
  friendA.uniqid = "hvFriend";
  Net()->addFriendData(friendA);
  EXPECT_TRUE(Net()->canMailSendAnyone());

  Net()->sendMail("hvFriend", "Fair winds", "a gift", 202, 1);
  // The time is logged when the mail is sent, without waiting for the server's answer: none is
  // given here.
  EXPECT_EQ(Net()->getMailSendLog("hvFriend"), 1700000000);
  // The wait is 8 hours for each receiver, counted in seconds from the mail above: at 8 * 3600 - 1
  // = 28,799 it still holds, at 28,800 it is over. The player's own id, a one-letter id and an
  // empty one are refused although nothing was sent to them; an id without a log entry may be
  // written to at once.
  struct Case {
    const char* who;
    int32_t later;
    bool can;
  } cases[] = {
      {"hvMe", 0, false},       {"h", 0, false},          {"", 0, false},
      {"hvNever", 0, true},     {"hvFriend", 7 * 3600, false}, {"hvFriend", 8 * 3600 - 1, false},
      {"hvFriend", 8 * 3600, true},
  };
  for (const Case& c : cases) {
    SetNow(1700000000 + c.later);
    EXPECT_EQ(Net()->canMailSend(c.who), c.can) << c.who << " after " << c.later;
  }
  SetNow(1700000000 + 3600);
  EXPECT_FALSE(Net()->canMailSendAnyone());

  // The log survives a restart in the record file; long ids are kept as stored (63 bytes).
  const std::string longId(100, 'x');
  Net()->setMailSendLog(longId, 1234);
  Net()->save();
  Net()->init();
  EXPECT_EQ(Net()->getMailSendLog("hvFriend"), 1700000000);
  // The file holds the first 63 letters, yet the question is asked with all 100. The lookup has to
  // allow for the cut; comparing the whole id would miss the entry.
  EXPECT_EQ(Net()->getMailSendLog(longId), 1234);
  EXPECT_EQ(Net()->getMailSendLog().size(), 2u);
}

TEST_F(ServicesTest, RemovingMailKeepsTheOrderAndTellsTheServer) {
  for (int no : {1, 2, 3}) {
    _MAILDATA m;
    m.mailNo = no;
    Net()->addMail(m);
  }
  Net()->removeMail(2);
  ASSERT_EQ(Net()->getMailCount(), 2);
  EXPECT_EQ(Net()->getMailByIndex(0)->mailNo, 1);
  EXPECT_EQ(Net()->getMailByIndex(1)->mailNo, 3);
  EXPECT_EQ(Net()->getState("pobox/check"), 1);
  // Set back to 0, so that a request sent for mail 42 would show as 1.
  Net()->setState("pobox/check", 0);
  Net()->removeMail(42);  // not there: nothing is sent
  EXPECT_EQ(Net()->getState("pobox/check"), 0);
}

TEST_F(ServicesTest, FriendsAndTheFriendCheck) {
  Net()->setUniqID("hvMe");
  _FRIENDDATA a;
  a.socialID = "snA";
  a.name = "Ann";
  Net()->addFriendData(a);
  _FRIENDDATA me;
  me.socialID = "snMe";
  me.uniqid = "hvMe";
  Net()->addFriendData(me);
  // A friend is known by socialID. Adding snA again with a new name and picture updates the entry
  // at index 0, so the size stays 2.
  a.name = "Anna";
  a.pictureURL = "https://pic";
  Net()->addFriendData(a);
  ASSERT_EQ(Net()->getFriendDataSize(), 2);
  EXPECT_EQ(Net()->getFriendDataByIndex(0)->name, "Anna");
  EXPECT_EQ(Net()->getFriendDataByIndex(0)->pictureURL, "https://pic");

  // An answer finds its friend by social_type 10 together with social_id. The second element names
  // snA under type 3 and is ignored, otherwise the level would end at 99. The third gives the
  // player's own social id to another account and is ignored too.
  Reply("user/verifyFriends",
        R"({"result":0,"friend_list":[{"uniqid":"hvAnn","social_type":10,"social_id":"snA","level":17},)"
        R"({"uniqid":"hvOther","social_type":3,"social_id":"snA","level":99},)"
        R"({"uniqid":"hvThief","social_type":10,"social_id":"snMe","level":1}]})");
  EXPECT_EQ(Net()->getFriendDataByIndex(0)->uniqid, "hvAnn");
  EXPECT_EQ(Net()->getFriendDataByIndex(0)->level, 17);
  EXPECT_EQ(Net()->getFriendData("hvAnn"), Net()->getFriendDataByIndex(0));
  EXPECT_EQ(Net()->getFriendDataByIndex(1)->uniqid, "hvMe");  // the player's own entry is kept
  // Friends who have not been checked hold an empty id. A search for an empty id must not return
  // one of them.
  EXPECT_EQ(Net()->getFriendData(""), nullptr);

  Net()->removeFriendDataAll();
  EXPECT_EQ(Net()->getFriendDataSize(), 0);
  Net()->setState("user/verifyFriends", 0);
  Net()->verifyFriends();  // no friends: nothing is sent
  EXPECT_EQ(Net()->getState("user/verifyFriends"), 0);
}

TEST_F(ServicesTest, TalkStateAroundPosts) {
  Net()->talkPosted = true;
  // One post is put in first, so that the empty list below is the work of the request.
  Reply("talk/getList", R"({"result":0,"talk_list":[{"talk_no":1}]})");
  Net()->requestTalkList(0, 0, 15);
  EXPECT_EQ(Net()->getTalkDataSize(), 0);  // emptied when asked
  EXPECT_FALSE(Net()->talkPosted);
  Net()->postTalk("hello");
  EXPECT_EQ(Net()->talkPostWait, 15);
  Reply("talk/post", R"({"result":-8,"cmd":"talk/post","result_message":"wait"})");
  // talkPosted is true after a refused post as well; it is the state, 3 here, that tells a
  // refusal.
  EXPECT_TRUE(Net()->talkPosted);
  EXPECT_EQ(Net()->getState("talk/post"), 3);
  Reply("talk/getList", R"({"result":-9})");
  EXPECT_EQ(Net()->getTalkDataSize(), 0);
}

// What goes on the wire, read back by a recording server.
TEST_F(ServicesTest, RequestMembers) {
  UseRecordingServer();
  Net()->setUniqID("hvMe");
  // Replies may use '@' for a quote, so a name with both shows that requests do no such swap: it
  // must arrive with its quotes and its '@' unchanged.
  Net()->setUserName("Captain \"Quote\" @ Sea");
  Net()->setCloudID("dk0042");

  Net()->postTalk("'; DROP TABLE talk; --");
  Net()->postAnnounce("bought a ship");
  Net()->sendMail("hvFriend", "title", "message", 202, 1);
  Net()->requestGiftList();
  Net()->requestAdList();
  Net()->requestCheckCoupon("sea-2024");
  Net()->postNoticeLog(7);
  Net()->postCurrencyLog("Gold", "Show AD", 500, 1500, 12);
  _FRIENDDATA a, b;
  a.socialID = "snA";
  b.socialID = "snB";
  Net()->addFriendData(a);
  Net()->addFriendData(b);
  Net()->verifyFriends();
  for (const char* cmd : {"talk/post", "pobox/send", "gift/getList", "ad/getList", "coupon/verify", "notice/setLog",
                          "log/setCurrencyLog", "user/verifyFriends"}) {
    // The requests are sent in the background, so the recorder is read after all eight commands
    // have arrived.
    ASSERT_TRUE(WaitFor(cmd)) << cmd;
  }
  // The two posts may arrive in either order.
  const std::vector<std::string> posts = recorder->requests("talk/post");
  ASSERT_EQ(posts.size(), 2u);
  rapidjson::Document post, announce;
  post.Parse(posts[0].c_str());
  announce.Parse(posts[1].c_str());
  // postTalk sends talk_type 30 and postAnnounce 20. If the 30 came second, the documents are
  // exchanged, so that post holds the player's text below.
  if (GetJsonInt(post, "talk_type") != 30) std::swap(post, announce);
  EXPECT_EQ(GetJsonInt(post, "talk_type"), 30);
  EXPECT_EQ(GetJsonString(post, "content"), "'; DROP TABLE talk; --");
  EXPECT_EQ(GetJsonString(post, "user_id"), "hvMe");
  EXPECT_EQ(GetJsonString(post, "user_name"), "Captain \"Quote\" @ Sea");
  EXPECT_EQ(GetJsonString(post, "title"), "talk");
  EXPECT_EQ(GetJsonInt(post, "security"), 111);
  EXPECT_EQ(GetJsonInt(post, "parent_no"), 0);
  EXPECT_EQ(GetJsonString(post, "user_photo"), "");
  EXPECT_EQ(GetJsonString(post, "cmd"), "talk/post");
  EXPECT_EQ(GetJsonInt(announce, "talk_type"), 20);
  EXPECT_EQ(GetJsonString(announce, "content"), "bought a ship");

  rapidjson::Document mail = recorder->last("pobox/send");
  // The member is spelled "reciver" on the wire, and this check holds it to that spelling.
  EXPECT_EQ(GetJsonString(mail, "reciver"), "hvFriend");
  EXPECT_EQ(GetJsonString(mail, "sender_id"), "hvMe");
  EXPECT_EQ(GetJsonInt(mail, "item_id"), 202);
  EXPECT_EQ(GetJsonString(recorder->last("gift/getList"), "sns_id"), "dk0042");
  EXPECT_EQ(GetJsonInt(recorder->last("ad/getList"), "screen_width"), 320);
  EXPECT_EQ(GetJsonInt(recorder->last("ad/getList"), "ad_type"), 20);
  EXPECT_EQ(GetJsonString(recorder->last("coupon/verify"), "coupon_num"), "sea-2024");
  EXPECT_EQ(GetJsonInt(recorder->last("notice/setLog"), "hold_type"), 10);
  rapidjson::Document log = recorder->last("log/setCurrencyLog");
  EXPECT_EQ(GetJsonString(log, "type"), "Gold");
  EXPECT_EQ(GetJsonString(log, "label"), "Show AD");
  // The total is the 1500, the fourth argument, and not the 500 before it.
  EXPECT_EQ(GetJsonInt(log, "total"), 1500);
  rapidjson::Document check = recorder->last("user/verifyFriends");
  EXPECT_EQ(GetJsonInt(check, "social_type"), 10);
  // The list is not a JSON array but a string that holds an object in JSON, with the friends'
  // positions as keys. GetJsonString gives an empty text for anything but a string, so this also
  // checks the type.
  EXPECT_EQ(GetJsonString(check, "friend_list"), R"({"0":"snA","1":"snB"})");
}

// Each half meets one of the two conditions and lacks the other, so each is shown to be needed by
// itself.
TEST_F(ServicesTest, CurrencyLogNeedsAnAccountAndAServer) {
  Net()->isServerReady = false;
  Net()->setUniqID("hvMe");
  Net()->postCurrencyLog("Gold", "x", 1, 1, 1);
  EXPECT_EQ(Net()->getState("log/setCurrencyLog"), 0);
  Net()->isServerReady = true;
  Net()->setUniqID("");
  Net()->postCurrencyLog("Gold", "x", 1, 1, 1);
  EXPECT_EQ(Net()->getState("log/setCurrencyLog"), 0);
}
