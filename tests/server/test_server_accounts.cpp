// Accounts over HTTP: discovery, sign-up, login, the secret, the application check and the
// handling of bad requests.
#include "server/sha256.h"
#include "server_test_util.h"

using hvtest::Player;
using hvtest::ServerHarness;

TEST(ServerAccounts, DiscoveryHandsOutTheBaseAddress) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  auto res = h.http->Get("/ip_release.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The reply is a bare JSON string, so the quotes belong to the expected body. The port is asked
  // of the running server rather than fixed here.
  EXPECT_EQ(res->body, "\"http://127.0.0.1:" + std::to_string(h.server.port()) + "/\"");
}

TEST(ServerAccounts, SignUpThenLoginWithTheSecret) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player p = h.newPlayer();
  // rfind with position 0 can only match at the very start, so a result of 0 means the id begins
  // with "hv".
  EXPECT_EQ(p.uniqid.rfind("hv", 0), 0u);
  EXPECT_EQ(p.secret.size(), 64u);
  Player q = h.newPlayer();
  EXPECT_NE(p.uniqid, q.uniqid);
  EXPECT_NE(p.secret, q.secret);

  hvtest::Reply r = h.send("user/login", {}, p);
  EXPECT_EQ(r.result(), 0) << r.body;
  EXPECT_EQ(r.str("uniqid"), p.uniqid);
  EXPECT_EQ(r.str("cmd"), "user/login");

  // Only the hash is kept: the secret's text appears nowhere in the database files.
  h.server.stop();
  // SQLite in WAL mode can leave recent writes in the -wal file until a checkpoint, so both files
  // are searched.
  std::string files = hvtest::ReadFile(h.dir.file("harbovale.db")) + hvtest::ReadFile(h.dir.file("harbovale.db-wal"));
  EXPECT_EQ(files.find(p.secret), std::string::npos);
  // This is the control for the search above: the raw digest bytes must be found. Without it, the
  // check for the secret would also pass on files that were empty or lacked the account.
  auto digest = hvserver::Sha256::hash(p.secret);
  EXPECT_NE(files.find(std::string(reinterpret_cast<const char*>(digest.data()), digest.size())), std::string::npos);
}

TEST(ServerAccounts, CommandsNamingAnAccountNeedItsSecret) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player a = h.newPlayer(), b = h.newPlayer();
  struct Case {
    const char* name;
    Player as;
  } cases[] = {
      {"no secret", {a.uniqid, ""}},
      {"wrong secret", {a.uniqid, std::string(64, '0')}},
      {"another account's secret", {a.uniqid, b.secret}},
      {"unknown account", {"hv-nobody", a.secret}},
      {"no account at all", {"", a.secret}},
  };
  for (const Case& c : cases) {
    // The type and value members go with all four commands, so log/setCurrencyLog is not short of
    // its type. An unknown id gets the same -4 as a wrong secret, so the code does not tell which
    // ids exist.
    for (const char* cmd : {"user/login", "user/setInfo", "log/setCurrencyLog", "pobox/getList"}) {
      hvtest::Reply r = h.send(cmd, {{"type", std::string("Gold")}, {"value", int64_t(1)}}, c.as);
      EXPECT_EQ(r.result(), -4) << c.name << " " << cmd << " " << r.body;
    }
    // Open commands still refuse a named account without its secret...
    EXPECT_EQ(h.send("app/pingCheck", {}, c.as).result(), c.as.uniqid.empty() ? 0 : -4) << c.name;
  }
  // ...and answer anyone who names none.
  EXPECT_EQ(h.send("app/pingCheck", {}).result(), 0);
  // Fifteen refused requests have named a by now: three cases, each with four commands and a ping.
  // The right secret must still work, so refusals do not lock the account.
  EXPECT_EQ(h.send("user/login", {}, a).result(), 0);
}

TEST(ServerAccounts, WrongApplicationIsRefused) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\napp_password = 7781\n"));
  // This changes what the harness sends, while the server goes on expecting the 7781 from its
  // settings.
  h.appPassword = "0000";
  EXPECT_EQ(h.send("user/getUniqID", {}).result(), -3);
  h.appPassword = "7781";
  EXPECT_EQ(h.send("user/getUniqID", {}).result(), 0);
  // The password is right here and only the appid is wrong, so the -3 shows that both have to
  // match. The next body leaves both out and gets -2, the code for a malformed request, instead.
  std::string body = R"({"cmd":"app/pingCheck","uniqid":"","appid":"999","apppw":"7781"})";
  EXPECT_EQ(h.raw("/v1.2/app/pingCheck", body).result(), -3);
  EXPECT_EQ(h.raw("/v1.2/app/pingCheck", R"({"uniqid":""})").result(), -2) << "no application at all";
}

TEST(ServerAccounts, BadBodiesGetANegativeResultAndTheServerGoesOn) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  // A parser that calls itself for each open bracket would go 200000 levels deep on this and could
  // run out of stack.
  std::string deep(200000, '[');
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"cut JSON", "{\"appid\":\"102\""},
      {"empty body", ""},
      {"an array", "[1,2]"},
      {"a string", "\"x\""},
      {"trailing text", R"({"appid":"102","apppw":"0000"} extra)"},
      {"nested deep", deep},
      {"bad UTF-8", "{\"appid\":\"102\",\"apppw\":\"0000\",\"uniqid\":\"\xff\xfe\"}"},
      {"appid as a number", R"({"appid":102,"apppw":"0000"})"},
      {"uniqid as an object", R"({"appid":"102","apppw":"0000","uniqid":{}})"},
      {"appvc as a string", R"({"appid":"102","apppw":"0000","appvc":"1"})"},
      {"market as a float", R"({"appid":"102","apppw":"0000","market":1.5})"},
      {"secret as an array", R"({"appid":"102","apppw":"0000","uniqid":"hv","secret":[]})"},
  };
  // Some bodies fail as JSON and others only by the type of one member, yet all must give -2. The
  // last case names an account without a usable secret and still gets -2 rather than -4, so types
  // are checked before the account.
  for (const Case& c : cases) {
    hvtest::Reply r = h.raw("/v1.2/user/login", c.body);
    // The HTTP status stays 200 for a malformed body; the failure is told only by the result
    // inside the reply.
    EXPECT_EQ(r.status, 200) << c.name;
    EXPECT_EQ(r.result(), -2) << c.name << ": " << r.body;
    // None of these bodies holds a cmd member, so the name in the reply can only come from the
    // request path.
    EXPECT_EQ(r.str("cmd"), "user/login") << c.name;
  }
  // The typed cases are sent with a valid account, so a -2 there comes from the command's own
  // members and not from the login.
  Player p = h.newPlayer();
  struct Typed {
    const char* cmd;
    hvtest::Members members;
  } typed[] = {
      {"user/setInfo", {{"level", std::string("12")}}},
      {"user/setInfo", {{"level", int64_t(-1)}}},
      {"user/bindSNS", {{"social_type", std::string("10")}, {"snsid", std::string("fb1")}}},
      {"user/bindSNS", {{"social_type", int64_t(10)}}},
      {"user/uploadSaveFile", {{"keyword", std::string("save")}, {"version", std::string("1")}}},
      {"rank/setScore", {{"period", int64_t(20)}, {"keyword", std::string("World")}, {"point", std::string("5")}}},
      {"talk/post", {{"talk_type", int64_t(30)}, {"content", int64_t(5)}}},
  };
  for (const Typed& t : typed) {
    // The search for "Save" picks out user/uploadSaveFile, the one command here that passes
    // "cloud-1" as the last argument instead of the player's own id.
    hvtest::Reply r = h.send(t.cmd, t.members, p, std::string(t.cmd).find("Save") != std::string::npos ? "cloud-1" : p.uniqid);
    EXPECT_EQ(r.result(), -2) << t.cmd << ": " << r.body;
    EXPECT_FALSE(r.str("result_message").empty());
  }
  EXPECT_EQ(h.send("user/login", {}, p).result(), 0) << "still serving";
}

TEST(ServerAccounts, OversizedBodyIsRefusedUnread) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nmax_body_bytes = 65536\n"));
  // The padding alone, 70000 bytes, is over the limit of 65536. The later body has 60000 and a few
  // dozen bytes around it, so it stays under and must be accepted.
  std::string big = "{\"appid\":\"102\",\"apppw\":\"0000\",\"pad\":\"" + std::string(70000, 'x') + "\"}";
  hvtest::Reply r = h.raw("/v1.2/app/pingCheck", big);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(r.result(), -6) << r.body;
  std::string fits = "{\"appid\":\"102\",\"apppw\":\"0000\",\"pad\":\"" + std::string(60000, 'x') + "\"}";
  EXPECT_EQ(h.raw("/v1.2/app/pingCheck", fits).result(), 0);
}

TEST(ServerAccounts, UnknownCommandsAndPathsAnswerInJson) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  hvtest::Reply r = h.send("user/hackTheGibson", {});
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.result(), -1);
  r = h.raw("/v1.2/../../etc/passwd", "{}");
  EXPECT_EQ(r.status, 404);
  // Only the sign is checked: a path that names no command has to fail, with whichever negative
  // code.
  EXPECT_LT(r.result(), 0);
}

TEST(ServerAccounts, RateLimitPerAddress) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 1\nrate_burst = 5\nsignups_per_hour = 1\nsignup_burst = 2\n"));
  // Returns how many requests succeeded and how many were limited. A reply that is neither is not
  // counted, so the pair then falls short of the number sent and the comparison fails.
  auto burst = [&](int requests) {
    int ok = 0, limited = 0;
    for (int i = 0; i < requests; ++i) {
      hvtest::Reply r = h.send("app/pingCheck", {});
      if (r.result() == 0) ++ok;
      if (r.status == 429 && r.result() == -7) ++limited;
    }
    return std::make_pair(ok, limited);
  };
  EXPECT_EQ(burst(8), std::make_pair(5, 3)) << "the burst, then nothing";
  // Moving the harness clock refills the bucket without sleeping. Two seconds at one token a
  // second give two tokens, so of three requests two pass and one is limited.
  h.now += 2;
  EXPECT_EQ(burst(3), std::make_pair(2, 1)) << "a token a second";
}

TEST(ServerAccounts, SignUpsHaveTheirOwnLimit) {
  ServerHarness h;
  // The general rate limit is switched off, so the 429 on the third sign-up can only come from
  // signup_burst = 2.
  ASSERT_TRUE(h.start("rate_per_second = 0\nsignups_per_hour = 1\nsignup_burst = 2\n"));
  EXPECT_EQ(h.send("user/getUniqID", {}).result(), 0);
  EXPECT_EQ(h.send("user/getUniqID", {}).result(), 0);
  hvtest::Reply r = h.send("user/getUniqID", {});
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.result(), -7);
  EXPECT_EQ(h.send("app/pingCheck", {}).result(), 0) << "other commands go on";
}

TEST(ServerAccounts, UpdateCheckComesFromTheSettings) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nupdate_version_code = 7\nupdate_version_name = 0.7.0\n"
                      "update_url = https://example.invalid/get\nupdate_info = New ships\nupdate_type = 1\n"));
  hvtest::Reply r = h.send("app/checkUpdate", {});
  EXPECT_EQ(r.result(), 0);
  // The settings are plain text, but version_code and update_type must come back as JSON numbers,
  // and the rest as strings.
  EXPECT_EQ(r.num("version_code"), 7);
  EXPECT_EQ(r.str("version_name"), "0.7.0");
  EXPECT_EQ(r.str("info"), "New ships");
  EXPECT_EQ(r.str("update_url"), "https://example.invalid/get");
  EXPECT_EQ(r.num("update_type"), 1);
}
