// Cloud saves and player cards over HTTP: who may read and write under which cloud id.
#include "server_test_util.h"

using hvtest::Player;
using hvtest::Reply;
using hvtest::ServerHarness;

namespace {

// This is the bare save. It has to go through MakePayload before an upload, because the server
// checks the wrapped form.
const std::string kSave = R"({"ver":4,"savetime":1700000000,"level":17,"EXP":1234,"gold":5000})";

// The cloud id goes out twice, as the sns_id member and as the id the request is sent under, where
// most other commands put the player's uniqid. The player is still passed for the secret, which
// tells whose request it is.
Reply Upload(ServerHarness& h, const Player& p, const std::string& cloudId, int64_t version,
             const std::string& payload) {
  return h.send("user/uploadSaveFile",
                {{"version", version}, {"sns_id", cloudId}, {"keyword", std::string("save")}, {"data", payload}},
                p, cloudId);
}

// The request asks with version 0 whatever is stored; the reply carries the stored version, such
// as 5 in the first test.
Reply Download(ServerHarness& h, const Player& p, const std::string& cloudId) {
  return h.send("user/downloadSaveFile",
                {{"keyword", std::string("save")}, {"sns_id", cloudId}, {"version", int64_t(0)}}, p, cloudId);
}

// Unlike the two helpers above, this sends the request under the player's own uniqid, and the
// cloud id appears only as the snsid member.
Reply Bind(ServerHarness& h, const Player& p, const std::string& snsId) {
  return h.send("user/bindSNS", {{"social_type", int64_t(10)}, {"snsid", snsId}}, p);
}

}  // namespace

TEST(ServerCloud, UploadThenDownloadGivesThePayloadBack) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer();
  ASSERT_EQ(h.send("user/login", {}, a).result(), 0);
  std::string payload = hvtest::MakePayload(kSave);
  Reply up = Upload(h, a, "gpg-player-1", 5, payload);
  ASSERT_EQ(up.result(), 0) << up.body;
  Reply down = Download(h, a, "gpg-player-1");
  ASSERT_EQ(down.result(), 0) << down.body;
  EXPECT_EQ(down.num("version"), 5);
  // The payload must come back as the same text, not just as a document with equal contents.
  EXPECT_EQ(down.str("data"), payload);

  // A newer upload replaces it.
  std::string newer = hvtest::MakePayload(R"({"ver":5,"level":18})");
  ASSERT_EQ(Upload(h, a, "gpg-player-1", 6, newer).result(), 0);
  down = Download(h, a, "gpg-player-1");
  EXPECT_EQ(down.num("version"), 6);
  EXPECT_EQ(down.str("data"), newer);
}

TEST(ServerCloud, NothingUploadedYet) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer();
  // An id that nobody holds gives -1, the same as a bound id without a save. The refusal -5 is
  // kept for an id that belongs to another account.
  EXPECT_EQ(Download(h, a, "never-used").result(), -1);
  ASSERT_EQ(Bind(h, a, "fb-a").result(), 0);
  EXPECT_EQ(Download(h, a, "fb-a").result(), -1) << "bound, but no save under it";
}

TEST(ServerCloud, ACloudIdServesOnlyTheAccountThatHoldsIt) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player first = h.newPlayer(), second = h.newPlayer(), third = h.newPlayer();
  std::string mine = hvtest::MakePayload(kSave);

  // The second account binds its social id first, then keeps its save under it.
  ASSERT_EQ(Bind(h, second, "fb-10001").result(), 0);
  // Binding is repeatable for the holder, so a client may send it again without getting the -5
  // that other accounts get.
  ASSERT_EQ(Bind(h, second, "fb-10001").result(), 0) << "binding again is fine";
  ASSERT_EQ(Upload(h, second, "fb-10001", 3, mine).result(), 0);
  Reply down = Download(h, second, "fb-10001");
  ASSERT_EQ(down.result(), 0);
  EXPECT_EQ(down.str("data"), mine);

  // The first account uploads under its own game-service id, which binds it.
  std::string firsts = hvtest::MakePayload(R"({"ver":1,"level":2})");
  ASSERT_EQ(Upload(h, first, "gpg-777", 1, firsts).result(), 0);
  EXPECT_EQ(Download(h, second, "gpg-777").result(), -5) << "not the second account's id";
  EXPECT_EQ(Bind(h, second, "gpg-777").result(), -5) << "and it cannot take the id over";

  // A third account can neither read, overwrite nor take either id.
  std::string forged = hvtest::MakePayload(R"({"ver":99,"level":1})");
  for (const char* id : {"fb-10001", "gpg-777"}) {
    EXPECT_EQ(Download(h, third, id).result(), -5) << id;
    // Version 100 is above the stored 3 and 1, so what stops this upload is who holds the id and
    // not an outdated version.
    EXPECT_EQ(Upload(h, third, id, 100, forged).result(), -5) << id;
    EXPECT_EQ(Bind(h, third, id).result(), -5) << id;
  }
  EXPECT_EQ(Download(h, second, "fb-10001").str("data"), mine) << "untouched";
  EXPECT_EQ(Download(h, first, "gpg-777").str("data"), firsts) << "untouched";

  // Without the secret nobody gets anything.
  EXPECT_EQ(Download(h, {"", ""}, "fb-10001").result(), -4);
  // The id exists and has a save under it, but knowing the id is not enough: a missing or unknown
  // secret is refused with -4 before the question of ownership.
  EXPECT_EQ(Download(h, {"", "not-a-secret"}, "fb-10001").result(), -4);
}

TEST(ServerCloud, BadOrOversizedSavesAreRefusedAndLoseNothing) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nmax_save_bytes = 4096\n"));
  Player a = h.newPlayer();
  std::string good = hvtest::MakePayload(kSave);
  ASSERT_EQ(Upload(h, a, "cloud-a", 1, good).result(), 0);

  std::string big = "{\"pad\":\"" + std::string(5000, 'x') + "\"}";
  // The results match the outcomes of CheckCloudPayload: -6 where it says TooLarge and -2 where it
  // says Malformed. This save is 5010 bytes against a limit of 4096.
  EXPECT_EQ(Upload(h, a, "cloud-a", 2, hvtest::MakePayload(big)).result(), -6);
  EXPECT_EQ(Upload(h, a, "cloud-a", 2, hvtest::MakePayload(kSave, -5)).result(), -6) << "more than maxSize";
  EXPECT_EQ(Upload(h, a, "cloud-a", 2, R"({"maxSize":10,"data":"!!"})").result(), -2);
  EXPECT_EQ(Upload(h, a, "cloud-a", 2, "garbage").result(), -2);
  EXPECT_EQ(Upload(h, a, "", 2, good).result(), -2) << "no cloud id";

  // The four refused uploads to cloud-a all carried version 2, so finding version 1 with the first
  // payload shows that none of them was stored, even in part.
  Reply down = Download(h, a, "cloud-a");
  EXPECT_EQ(down.num("version"), 1);
  EXPECT_EQ(down.str("data"), good);
}

TEST(ServerCloud, PlayerCardsArePublishedUnderTheirOwnersId) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  // Two members are there to be overruled: the uniqid names somebody else, and the pictureURL is
  // not a web address.
  std::string card = hvtest::JsonOf({{"uniqid", std::string("someone-else")}, {"level", int64_t(9)},
                                     {"gold", int64_t(300)}, {"modelType", int64_t(2)},
                                     {"pictureURL", std::string("javascript:alert(1)")}});
  // The arrays are spliced in just before the closing brace. This needs a text that ends in that
  // brace, and the leading comma fits because the object already has members.
  card.insert(card.size() - 1, R"(,"port_array":[3,17],"ship_array":[101])");
  Reply saved = h.send("user/savePlayerData", {{"keyword", std::string("port_ship")}, {"data", card}}, a);
  ASSERT_EQ(saved.result(), 0) << saved.body;

  // Here the id the request is sent under names the card's owner, while the secret is the reader's
  // own. Reading another player's card is allowed, so this pair is no error.
  Reply r = h.send("user/loadPlayerData", {{"keyword", std::string("port_ship")}}, b, a.uniqid);
  ASSERT_EQ(r.result(), 0) << r.body;
  rapidjson::Document d;
  // The card travels as a JSON text inside the JSON reply, so it needs a second parse.
  d.Parse(r.str("data").c_str());
  ASSERT_TRUE(d.IsObject());
  EXPECT_EQ(std::string(d["uniqid"].GetString()), a.uniqid) << "the sender cannot pose as another";
  // The card was sent without a key member; the server adds it from the keyword of the request.
  EXPECT_EQ(std::string(d["key"].GetString()), "port_ship");
  EXPECT_EQ(d["level"].GetInt(), 9);
  ASSERT_TRUE(d["port_array"].IsArray());
  EXPECT_EQ(d["port_array"][1].GetInt(), 17);
  EXPECT_FALSE(d.HasMember("pictureURL")) << "only web addresses are handed to other players";

  // An unknown owner and an unknown keyword both answer -1, nothing found.
  EXPECT_EQ(h.send("user/loadPlayerData", {{"keyword", std::string("port_ship")}}, b, "hv-nobody").result(), -1);
  EXPECT_EQ(h.send("user/loadPlayerData", {{"keyword", std::string("other")}}, b, a.uniqid).result(), -1);
  // Publishing under another's id needs that account's secret.
  Player posing{a.uniqid, b.secret};
  EXPECT_EQ(h.send("user/savePlayerData", {{"keyword", std::string("port_ship")}, {"data", card}}, posing).result(), -4);
  // The data is valid JSON, but a card has to be an object, so an array is refused with -2.
  EXPECT_EQ(h.send("user/savePlayerData", {{"keyword", std::string("port_ship")}, {"data", std::string("[1]")}}, a).result(), -2);
}

TEST(ServerCloud, SqlMetacharactersAreStoredVerbatim) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  // The single quote would end an SQL string literal, the percent sign and underscore are LIKE
  // wildcards, and the double quote and backslash need escaping in JSON. The same text serves as
  // cloud id, keyword and card value.
  const std::string nasty = "x'); DROP TABLE accounts; --\"%_\\";
  std::string payload = hvtest::MakePayload(R"({"name":"Robert'); DROP TABLE cloud_saves;--"})");
  ASSERT_EQ(Upload(h, a, nasty, 1, payload).result(), 0);
  EXPECT_EQ(Download(h, a, nasty).str("data"), payload);
  EXPECT_EQ(Download(h, b, nasty).result(), -5);
  EXPECT_EQ(Download(h, a, "x").result(), -1) << "no pattern matching on ids";

  std::string card = hvtest::JsonOf({{"name", nasty}});
  ASSERT_EQ(h.send("user/savePlayerData", {{"keyword", nasty}, {"data", card}}, a).result(), 0);
  Reply r = h.send("user/loadPlayerData", {{"keyword", nasty}}, b, a.uniqid);
  rapidjson::Document d;
  d.Parse(r.str("data").c_str());
  ASSERT_TRUE(d.IsObject()) << r.body;
  EXPECT_EQ(std::string(d["name"].GetString()), nasty);
  EXPECT_EQ(h.send("user/login", {}, a).result(), 0) << "accounts are still there";
}
