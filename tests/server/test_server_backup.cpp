// Backups as docs/server.md tells operators to take them, restored into a fresh server.
#include <cstdlib>

#include "server/admin.h"
#include "server_test_util.h"

using hvtest::Player;
using hvtest::ServerHarness;

namespace {

// Debian's PostgreSQL programs of the newest installed version.
std::string PgProgram(const std::string& name) {
  std::string best;
  // With an error code passed in, a missing directory gives an empty loop instead of an exception,
  // and best stays empty.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string candidate = (e.path() / "bin" / name).string();
    if (std::filesystem::exists(candidate) && candidate > best) best = candidate;
  }
  // A bare name leaves it to the shell run by std::system to find the program on the PATH.
  return best.empty() ? name : best;
}

}  // namespace

TEST(ServerBackup, ABackupTakenWhileServingRestoresEverything) {
  ServerHarness h;
  ASSERT_TRUE(h.start());
  Player p = h.newPlayer();
  ASSERT_EQ(h.send("talk/post", {{"talk_type", int64_t(20)}, {"user_id", p.uniqid}, {"content", std::string("kept")}}, p)
                .result(),
            0);
  const std::string copy = h.dir.file("backup.copy");
  ServerHarness restored;
  if (h.postgres()) {
    // pg_dump while the server answers, pg_restore into an empty database.
    ASSERT_EQ(std::system((PgProgram("pg_dump") + " -Fc -f " + copy + " '" + h.database.url() + "'").c_str()), 0);
    // The target server has not been started yet, so the dump goes into a database it has not
    // touched.
    ASSERT_EQ(std::system((PgProgram("pg_restore") + " --no-owner -d '" + restored.database.url() + "' " + copy).c_str()), 0);
  } else {
    // Takes the command's normal output away from the test's own; the file vanishes when it is
    // closed.
    FILE* out = std::tmpfile();
    ASSERT_EQ(hvserver::RunAdmin({"--data", h.dir.path(), "backup", "--to", copy}, out, stderr, h.now), 0);
    std::fclose(out);
    // The copy is put under the name the server opens in its data directory, and this has to
    // happen before restored.start().
    std::filesystem::copy_file(copy, restored.dir.file("harbovale.db"));
  }
  h.server.stop();
  ASSERT_TRUE(restored.start());
  // The secret was issued by the first server, so it is accepted only if the stored hash came
  // across with the account.
  EXPECT_EQ(restored.send("user/login", {}, p).result(), 0) << "the account and its secret came back";
  hvtest::Reply talk = restored.send("talk/getList", {{"range_min", int64_t(1)}, {"range_max", int64_t(10)}});
  ASSERT_EQ(talk.result(), 0);
  ASSERT_EQ(talk.doc["talk_list"].Size(), 1u);
  EXPECT_EQ(std::string(talk.doc["talk_list"][0]["content"].GetString()), "kept");
}
