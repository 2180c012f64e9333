// The deployment beyond one machine, on the loopback address: PostgreSQL, three server
// processes and HAProxy, as server/deploy/local-cluster.sh starts them.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "server_test_util.h"

using hvtest::Members;
using hvtest::Player;
using hvtest::Reply;

namespace {

class Cluster {
 public:
  explicit Cluster(const std::string& conf = "rate_per_second = 0\nsignups_per_hour = 0\n") {
    if (std::getenv("HV_TEST_PG")) return;  // brings its own database; runs once, not per store
    ::chmod(dir_.path().c_str(), 0755);  // the database runs as another user when we are root
    hvtest::WriteFile(dir_.file("extra.conf"), conf);
    ok_ = run("start " + home() + " --binary " HV_SERVER_BINARY " --conf " + dir_.file("extra.conf")) == 0;
    if (!ok_) return;
    for (int i = 1; i <= 3; ++i) ports_.push_back(std::atoi(hvtest::ReadFile(home() + "/s" + std::to_string(i) + "/port").c_str()));
    std::string url = hvtest::ReadFile(home() + "/url");  // http://127.0.0.1:PORT/
    balancerPort_ = std::atoi(url.substr(url.rfind(':') + 1).c_str());
  }
  ~Cluster() { run("remove " + home()); }

  bool ok() const { return ok_; }
  std::string home() const { return dir_.file("cluster"); }
  int port(int server) const { return ports_[size_t(server - 1)]; }  // 1-based
  int balancer() const { return balancerPort_; }
  int run(const std::string& args) {
    return std::system((std::string(HV_DEPLOY_DIR "/local-cluster.sh ") + args + " >/dev/null").c_str());
  }
  std::string databaseUrl() const {
    std::string url = hvtest::ReadFile(home() + "/pg/url");
    while (!url.empty() && url.back() == '\n') url.pop_back();
    return url;
  }

 private:
  hvtest::TempDir dir_;
  bool ok_ = false;
  std::vector<int> ports_;
  int balancerPort_ = 0;
};

// A player's game speaking to one address.
struct Game {
  explicit Game(int port) : http("127.0.0.1", port) {
    http.set_read_timeout(10, 0);
    http.set_connection_timeout(2, 0);
  }
  Reply send(const std::string& cmd, Members m) { return hvtest::SendCommand(http, "0000", cmd, std::move(m), me, me.uniqid); }
  bool signUp() {
    Reply r = hvtest::SendCommand(http, "0000", "user/getUniqID", {{"keyword", std::string("guest")}}, {}, "");
    me = {r.str("uniqid"), r.str("secret")};
    return r.result() == 0;
  }
  httplib::Client http;
  Player me;
};

Members Score(int64_t point, const std::string& name) {
  return {{"period", int64_t(20)}, {"keyword", std::string("World")}, {"point", point}, {"level", int64_t(5)},
          {"name", name},          {"photo_url", std::string("")},    {"info", std::string("3")}};
}

Members Top() {
  return {{"local", std::string("0")}, {"period", int64_t(20)}, {"keyword", std::string("World")},
          {"range_min", int64_t(1)},   {"range_max", int64_t(10)}};
}

std::vector<std::string> Column(const Reply& r, const char* list, const char* key) {
  std::vector<std::string> out;
  if (!r.doc.IsObject() || !r.doc.HasMember(list) || !r.doc[list].IsArray()) return out;
  for (auto& row : r.doc[list].GetArray()) out.push_back(row[key].GetString());
  return out;
}

}  // namespace

TEST(ServerCluster, PlayersOnDifferentProcessesSeeEachOtherAtOnce) {
  Cluster cluster;
  if (std::getenv("HV_TEST_PG")) GTEST_SKIP() << "starts a cluster of its own";
  ASSERT_TRUE(cluster.ok());
  Game ann(cluster.port(1)), bob(cluster.port(2)), onlooker(cluster.port(3));
  ASSERT_TRUE(ann.signUp());
  ASSERT_TRUE(bob.signUp());
  ASSERT_TRUE(onlooker.signUp());

  // Boards: every process answers with every write, including the ones another made.
  ASSERT_EQ(ann.send("rank/setScore", Score(500, "Ann")).result(), 0);
  ASSERT_EQ(bob.send("rank/setScore", Score(700, "Bob")).result(), 0);
  for (Game* g : {&ann, &bob, &onlooker}) {
    Reply r = g->send("rank/getList", Top());
    ASSERT_EQ(r.result(), 0) << r.body;
    EXPECT_EQ(Column(r, "rank_list", "name"), (std::vector<std::string>{"Bob", "Ann"})) << r.body;
  }
  ASSERT_EQ(ann.send("rank/setScore", Score(900, "Ann")).result(), 0);
  Reply bobs = bob.send("rank/getList", Top());
  EXPECT_EQ(Column(bobs, "rank_list", "name"), (std::vector<std::string>{"Ann", "Bob"})) << "a board already held moves";
  EXPECT_EQ(bobs.num("my_rank"), 2);
  EXPECT_EQ(onlooker.send("rank/getList", Top()).doc["rank_list"][0]["score"].GetInt64(), 900);

  // The talk board and the post box.
  ASSERT_EQ(ann.send("talk/post", {{"talk_type", int64_t(20)}, {"user_id", ann.me.uniqid},
                                   {"user_name", std::string("Ann")}, {"content", std::string("fair winds")}})
                .result(),
            0);
  EXPECT_EQ(Column(bob.send("talk/getList", {{"range_min", int64_t(1)}, {"range_max", int64_t(10)}}), "talk_list", "content"),
            std::vector<std::string>{"fair winds"});
  ASSERT_EQ(bob.send("pobox/send", {{"sender_id", bob.me.uniqid}, {"sender_name", std::string("Bob")},
                                    {"reciver", ann.me.uniqid}, {"title", std::string("hi")},
                                    {"message", std::string("a gift")}, {"item_id", int64_t(202)},
                                    {"item_count", int64_t(1)}})
                .result(),
            0);
  EXPECT_EQ(Column(ann.send("pobox/getList", {}), "mail_list", "sender_name"), std::vector<std::string>{"Bob"});

  // Through the balancer, which also hands itself out as the address to use.
  Game viaBalancer(cluster.balancer());
  auto discovery = viaBalancer.http.Get("/ip_release.json");
  ASSERT_TRUE(discovery);
  EXPECT_EQ(discovery->body, "\"http://127.0.0.1:" + std::to_string(cluster.balancer()) + "/\"");
  viaBalancer.me = bob.me;
  EXPECT_EQ(viaBalancer.send("user/login", {}).result(), 0);
}

// A server process dies under load: the balancer stops sending to it, every write that was
// answered with success is in the database, the game's retries carry the rest, and the
// process rejoins when it is started again.
TEST(ServerCluster, AServerKilledUnderLoadLosesNoAnsweredWrite) {
  Cluster cluster;
  if (std::getenv("HV_TEST_PG")) GTEST_SKIP() << "starts a cluster of its own";
  ASSERT_TRUE(cluster.ok());
  constexpr int kPlayers = 12;
  std::vector<std::unique_ptr<Game>> games;
  for (int i = 0; i < kPlayers; ++i) {
    games.push_back(std::make_unique<Game>(cluster.balancer()));
    ASSERT_TRUE(games.back()->signUp());
  }
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<int64_t> acknowledged(kPlayers, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    threads.emplace_back([&, i] {
      Game& g = *games[size_t(i)];
      for (int64_t score = 1; !stop; ++score) {
        // The game sends a failed report again; a success is the only answer that counts.
        for (int attempt = 0; attempt < 200 && !stop; ++attempt) {
          Reply r = g.send("rank/setScore", Score(score, "p" + std::to_string(i)));
          if (r.result() == 0) {
            acknowledged[size_t(i)] = score;
            break;
          }
          ++failures;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    });
  }
  auto waitUntil = [](auto done) {
    for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  auto total = [&] {
    int64_t n = 0;
    for (int64_t a : acknowledged) n += a;
    return n;
  };
  ASSERT_TRUE(waitUntil([&] { return total() > 200; }));
  ASSERT_EQ(cluster.run("stop-server " + cluster.home() + " 2"), 0);
  // Once the checks have taken it out, writes go on without failing.
  const int64_t before = total();
  ASSERT_TRUE(waitUntil([&] { return total() > before + 300; }));
  const int failedWhileOut = failures;
  const int64_t steady = total();
  ASSERT_TRUE(waitUntil([&] { return total() > steady + 300; }));
  EXPECT_EQ(failures.load(), failedWhileOut) << "the balancer no longer sends to the dead process";

  const std::string log2 = cluster.home() + "/s2/requests.log";
  const size_t linesBefore = hvtest::ReadFile(log2).size();
  ASSERT_EQ(cluster.run("start-server " + cluster.home() + " 2"), 0);
  EXPECT_TRUE(waitUntil([&] { return hvtest::ReadFile(log2).size() > linesBefore + 2000; }))
      << "the restarted process takes requests again";
  stop = true;
  for (auto& t : threads) t.join();

  for (int i = 0; i < kPlayers; ++i) {
    std::string score;
    hvtest::TestDatabase::exec(cluster.databaseUrl(),
                               "SELECT s.score FROM scores s JOIN accounts a ON a.id = s.account_id "
                               "WHERE a.uniqid = '" + games[size_t(i)]->me.uniqid + "'",
                               &score);
    // The last answered write is there; at most the one sent after it (answered by nobody)
    // may have landed too.
    const int64_t kept = std::atoll(score.c_str());
    EXPECT_TRUE(kept == acknowledged[size_t(i)] || kept == acknowledged[size_t(i)] + 1)
        << "player " << i << ": " << kept << " in the database, " << acknowledged[size_t(i)] << " acknowledged";
  }
}

// The database goes away for ten seconds: every answer meanwhile is a failure (the
// storage-failure result from a server, or the balancer's 503 once every server reports its
// database gone), never a success; afterwards the servers recover by themselves.
TEST(ServerCluster, ADatabaseOutageIsReportedAndOutlived) {
  Cluster cluster;
  if (std::getenv("HV_TEST_PG")) GTEST_SKIP() << "starts a cluster of its own";
  ASSERT_TRUE(cluster.ok());
  Game direct(cluster.port(1)), balanced(cluster.balancer());
  ASSERT_TRUE(direct.signUp());
  balanced.me = direct.me;
  ASSERT_EQ(direct.send("rank/setScore", Score(10, "d")).result(), 0);

  ASSERT_EQ(cluster.run("stop-db " + cluster.home()), 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int storageFailures = 0, balancerRefusals = 0, wrongSuccesses = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (Game* g : {&direct, &balanced}) {
      for (const char* cmd : {"rank/setScore", "rank/getList", "user/login"}) {
        Reply r = g->send(cmd, std::string(cmd) == "rank/setScore" ? Score(20, "d") : Top());
        if (r.result() == -9) ++storageFailures;
        else if (r.status == 503) ++balancerRefusals;
        else if (r.result() >= 0) ++wrongSuccesses;
      }
    }
    auto health = direct.http.Get("/healthz");
    EXPECT_TRUE(health && health->status == 503);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(wrongSuccesses, 0);
  EXPECT_GT(storageFailures, 0);
  ASSERT_EQ(cluster.run("start-db " + cluster.home()), 0);

  bool back = false;
  for (int i = 0; i < 100 && !back; ++i) {
    back = balanced.send("rank/setScore", Score(30, "d")).result() == 0;
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(back) << "the servers reconnect without a restart";
  Reply r = direct.send("rank/getList", Top());
  EXPECT_EQ(r.result(), 0);
  EXPECT_EQ(r.num("my_point"), 30);
  (void)balancerRefusals;
}
