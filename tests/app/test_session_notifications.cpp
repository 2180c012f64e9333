// News when the game is closed: what the quit hands to the user's session and what the next
// start takes back, with the session's programs replaced by a recording stand-in; and once on
// the real systemd user manager where this machine has one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session_notifications.h"

namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// Exercises the hand-over of pending local notifications at quit and their recall at the next
// start. The fixture gives each test its own temporary directory for the list file and replaces
// two hooks of the notifier: hasSession reads a flag, and run stores each argument vector in calls
// and answers with a chosen status. A test sets the flag and status, hands notifications over or
// writes a list by hand, and then compares the recorded commands and the file. The last test keeps
// the notifier's own hooks and asks systemctl for the result.
class SessionNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir can be taken from
    // it only after the call.
    std::string pattern = (fs::temp_directory_path() / "hv-notices-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    notifier.listFile = (dir / "session_notices.txt").string();
    // Both hooks capture this and read the members when called, so a test can change session or
    // runStatus after SetUp.
    notifier.hasSession = [this] { return session; };
    notifier.run = [this](const Argv& argv) {
      calls.push_back(argv);
      return argv[0] == "systemd-run" ? runStatus : 0;
    };
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<Argv> scheduled() const {
    std::vector<Argv> out;
    for (const auto& c : calls)
      if (c[0] == "systemd-run") out.push_back(c);
    return out;
  }

  fs::path dir;
  app::SessionNotifier notifier;
  std::vector<Argv> calls;
  bool session = true;
  int runStatus = 0;
};

constexpr int64_t kNow = 1'800'000'000'000;

TEST_F(SessionNotices, QuitHandsOverWhatIsStillDueAndTheNextStartTakesItBack) {
  // One entry due in 90.5 s, one already past and one with a negative id due in an hour: the past
  // one is dropped, hence two hand-overs. 90,500 ms becomes 91 s, so a notice cannot come early.
  std::vector<PendingLocalNotification> pending = {
      {7, kNow + 90'500, "Ship arrived", "The Aurora is in Busan; -rf \"$HOME\"\ttab"},
      {8, kNow - 1'000, "Too late", "already due"},
      {-3, kNow + 3'600'000, "Payday", "Salaries\nare paid"},
  };
  EXPECT_EQ(app::HandOverNotifications(notifier, pending, kNow, true), 2);
  std::vector<Argv> runs = scheduled();
  ASSERT_EQ(runs.size(), 2u);
  // The arguments are compared one by one because no shell splits them: quotes, $HOME and the tab
  // must arrive unchanged. The "--" ends the options, so a title that starts with a dash stays
  // text.
  const Argv expected = {"systemd-run", "--user", "--quiet", "--collect",
                         "--unit=harbovale-notice-7", "--on-active=91s",
                         "--timer-property=AccuracySec=1s", "notify-send",
                         "--app-name=Harbovale Tycoon", "--", "Ship arrived",
                         "The Aurora is in Busan; -rf \"$HOME\"\ttab"};
  EXPECT_EQ(runs[0], expected) << "each text is one argument, rounded up to whole seconds";
  // The minus sign of a negative id is written as "m" in the unit name.
  EXPECT_EQ(runs[1][4], "--unit=harbovale-notice-m3");
  EXPECT_EQ(runs[1][5], "--on-active=3600s");
  EXPECT_EQ(runs[1].back(), "Salaries\nare paid");

  calls.clear();
  std::vector<PendingLocalNotification> back = app::CancelHandedOverNotifications(notifier);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].id, 7);
  // The due time comes back to the millisecond, so the list has to hold it rather than the rounded
  // delay.
  EXPECT_EQ(back[0].dueMs, kNow + 90'500);
  EXPECT_EQ(back[0].message, pending[0].message);
  EXPECT_EQ(back[1].id, -3);
  EXPECT_EQ(back[1].message, "Salaries\nare paid");
  EXPECT_EQ(calls, (std::vector<Argv>{
                       {"systemctl", "--user", "stop", "harbovale-notice-7.timer",
                        "harbovale-notice-7.service"},
                       {"systemctl", "--user", "stop", "harbovale-notice-m3.timer",
                        "harbovale-notice-m3.service"}}));
  EXPECT_FALSE(fs::exists(notifier.listFile));
  calls.clear();
  EXPECT_TRUE(app::CancelHandedOverNotifications(notifier).empty()) << "cancelled once only";
  EXPECT_TRUE(calls.empty());
}

TEST_F(SessionNotices, NothingIsHandedOverWithPushOffWithoutASessionOrWhenTheSessionRefuses) {
  std::vector<PendingLocalNotification> pending = {{1, kNow + 60'000, "t", "m"}};
  EXPECT_EQ(app::HandOverNotifications(notifier, pending, kNow, false), 0) << "push off";
  session = false;
  EXPECT_EQ(app::HandOverNotifications(notifier, pending, kNow, true), 0) << "no session";
  // Checked before the refusal case, since that one gets as far as calling run.
  EXPECT_TRUE(calls.empty());
  session = true;
  runStatus = 1;
  EXPECT_EQ(app::HandOverNotifications(notifier, pending, kNow, true), 0) << "refused";
  EXPECT_FALSE(fs::exists(notifier.listFile)) << "nothing to cancel later";
}

TEST_F(SessionNotices, ADamagedListStopsOnlyTheGamesOwnUnits) {
  {
    std::ofstream out(notifier.listFile);
    out << "harbovale-notice-4\t123\t4\tt\tm\n"
        << "dbus.service\t1\t1\tt\tm\n"
        << "harbovale-notice-5;rm\t1\t5\tt\tm\n"
        << "harbovale-notice-6\tbroken\n";
  }
  std::vector<PendingLocalNotification> back = app::CancelHandedOverNotifications(notifier);
  // The fourth record has a well-formed unit name but lacks its other fields: its unit is stopped,
  // yet no notification can be rebuilt from it.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].id, 4);
  ASSERT_EQ(calls.size(), 2u) << "the two well-named units are stopped";
  EXPECT_EQ(calls[0][3], "harbovale-notice-4.timer");
  EXPECT_EQ(calls[1][3], "harbovale-notice-6.timer");
}

// The real path: a transient timer on this user's systemd manager, seen and then cancelled.
TEST(SessionNoticesReal, ATimerIsMadeAndCancelledOnTheUserManager) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !fs::exists(fs::path(runtime) / "systemd/private") ||
      std::system("systemctl --user is-system-running >/dev/null 2>&1; test $? -le 1") != 0)
    GTEST_SKIP() << "no systemd user session here";
  std::string pattern = (fs::temp_directory_path() / "hv-notices-real-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  app::SessionNotifier n;
  n.listFile = pattern + "/list.txt";
  n.notifySend = "/bin/true";  // never shows anything, whatever happens to the test
  // Taking the id from the process number, within 900000 to 989999, keeps test runs side by side
  // from normally sharing a unit name.
  const int id = 900000 + int(::getpid() % 90000);
  // Due two hours ahead, so the timer is still waiting when it is looked up.
  ASSERT_EQ(app::HandOverNotifications(n, {{id, kNow + 7'200'000, "t", "m"}}, kNow, true), 1);
  std::string unit = app::SessionNoticeUnit(id);
  EXPECT_EQ(std::system(("systemctl --user is-active --quiet " + unit + ".timer").c_str()), 0);
  EXPECT_EQ(app::CancelHandedOverNotifications(n).size(), 1u);
  EXPECT_NE(std::system(("systemctl --user is-active --quiet " + unit + ".timer").c_str()), 0);
  fs::remove_all(pattern);
}

}  // namespace
