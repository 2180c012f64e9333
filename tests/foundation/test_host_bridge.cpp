// The desktop host: facts, notifications, the push switch, links and the ad state.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/open_url.h"
#include "foundation/host_bridge.h"
#include "foundation_test_util.h"

namespace {

// Exercises the desktop host functions, which work on process-wide state: facts read from
// environment variables, scheduled notifications, the push switch, link opening and the ad state.
// Launchers are replaced by lambdas that record argument vectors, so a test can check the exact
// command without starting a process. Notification time comes from engine::Clock, which the tests
// advance by hand before calling M_UpdateLocalNotifications to deliver what is due. Ad callbacks
// are called directly, as a host would, and the hooks write into locals of the test. The fixture
// resets this state before and after each test, and environment changes are undone when their
// guard leaves scope.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      // The old value is copied into a string before the variable changes, because setenv may
      // reuse the storage getenv pointed to.
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // An empty optional means the variable did not exist, which is restored with unsetenv and
  // differs from an empty value. List a name once per guard, since each entry holds the value
  // found when its turn came.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class HostBridgeTest : public found_test::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    // The lambda captures the fixture, so TearDown has to clear it before the fixture goes away.
    // Returning true reports a successful launch.
    M_SetNotificationLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
    // Cleared before M_Push_On, which writes through the accessor when one is set.
    M_SetPushFlagAccessor(nullptr, nullptr);
    M_Push_On();
    M_CancelLocalNoticificationAll();
    M_AD_Init();
    M_GetHostBridgeHooks() = HostBridgeHooks{};
  }
  void TearDown() override {
    // Pending notifications outlive a test unless cancelled, and would then be counted or
    // delivered in the next one.
    M_CancelLocalNoticificationAll();
    M_SetNotificationLauncher(nullptr);
    M_SetPushFlagAccessor(nullptr, nullptr);
    M_GetHostBridgeHooks() = HostBridgeHooks{};
    engine::setUrlLauncher(nullptr);
    FoundationTest::TearDown();
  }
  std::vector<std::vector<std::string>> launched;
};

TEST_F(HostBridgeTest, FactsOfTheBuildAndTheSystem) {
  EXPECT_STREQ(M_GetPackageName(), "com.quorvix.harbovale");
  EXPECT_STREQ(M_GetDeviceOS(), "linux");
  EXPECT_GT(M_GetVersionCode(), 0);
  EXPECT_STRNE(M_GetVersion(), "");
  EXPECT_STRNE(M_GetDeviceModel(), "");
  EXPECT_EQ(M_GetMarket(), 20);
  EXPECT_EQ(M_GetCurrency(), 1);
  EXPECT_EQ(M_GetDevelopPlatform(), 2);

  struct Case {
    const char* lcAll;
    const char* lang;
    const char* country;
    const char* language;
  } cases[] = {
      {nullptr, "ko_KR.UTF-8", "kr", "ko"}, {nullptr, "en_US", "us", "en"},
      {"de_AT.UTF-8@euro", "ko_KR.UTF-8", "at", "de"}, {nullptr, "C", "kr", "en"},
      {nullptr, "ja", "kr", "ja"},          {nullptr, "x1_??", "kr", "en"},
  };
  for (const auto& c : cases) {
    // LC_MESSAGES ranks between the other two in the POSIX order, so a value from the machine
    // running the test could hide LANG.
    ScopedEnv env({{"LC_ALL", c.lcAll}, {"LC_MESSAGES", nullptr}, {"LANG", c.lang}});
    EXPECT_STREQ(M_GetLocalCode(), c.country) << c.lang;
    EXPECT_STREQ(M_GetLanguageCode(), c.language) << c.lang;
  }
  {
    // POSIX allows a leading colon in TZ; the reported zone name comes without it.
    ScopedEnv env({{"TZ", ":Asia/Seoul"}});
    EXPECT_STREQ(M_GetTimeZone(), "Asia/Seoul");
  }
  {
    ScopedEnv env({{"TZ", "Europe/Paris"}});
    EXPECT_STREQ(M_GetTimeZone(), "Europe/Paris");
  }
}

TEST_F(HostBridgeTest, NotificationsWaitForTheirTimeAndCanBeCancelled) {
  M_LocalNoticification("배가 도착하였습니다.", "Busan-Tokyo", "즉시 확인", "나중에", 60, 0, 0, 7);
  M_LocalNoticification("second", "text", "", "", 120, 0, 0, 8);
  M_LocalNoticification("third", "text", "", "", 30, 0, 0, 9);
  EXPECT_EQ(M_GetPendingNotificationCount(), 3);
  M_CancelLocalNoticification(9);

  M_UpdateLocalNotifications();
  EXPECT_TRUE(launched.empty());

  // At 61 s only id 7, due at 60 s, is delivered. Id 8 waits for 120 s, and id 9 would have been
  // due at 30 s but was cancelled.
  engine::Clock::advanceMs(61 * 1000);
  M_UpdateLocalNotifications();
  ASSERT_EQ(launched.size(), 1u);
  // Only the title and the message reach the command; the two button texts do not.
  const std::vector<std::string> expected = {"notify-send", "--app-name=Harbovale Tycoon", "--",
                                             "배가 도착하였습니다.", "Busan-Tokyo"};
  EXPECT_EQ(launched[0], expected);
  M_UpdateLocalNotifications();
  EXPECT_EQ(launched.size(), 1u);  // shown once

  // The clock now stands at 121 s, just past the 120 s of id 8.
  engine::Clock::advanceMs(60 * 1000);
  M_UpdateLocalNotifications();
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[1][3], "second");
  EXPECT_EQ(M_GetPendingNotificationCount(), 0);
}

TEST_F(HostBridgeTest, RescheduledIdReplacesAndTextsStayArguments) {
  M_LocalNoticification("old", "m", "", "", 10, 0, 0, 3);
  M_LocalNoticification("new", "m", "", "", 20, 0, 0, 3);
  EXPECT_EQ(M_GetPendingNotificationCount(), 1);
  // A delay of zero launches inside the call itself, with no update needed.
  M_LocalNoticification("-u critical; rm -rf ~", "$(reboot)", "", "", 0, 0, 0, 4);  // due now
  ASSERT_EQ(launched.size(), 1u);
  // The "--" ends option parsing, so a title starting with "-u" is read as text. Each text stays
  // one element of the vector, with its shell characters unchanged.
  EXPECT_EQ(launched[0][2], "--");
  EXPECT_EQ(launched[0][3], "-u critical; rm -rf ~");
  EXPECT_EQ(launched[0][4], "$(reboot)");
  // 30 s passes both the 10 s and the 20 s delay, so a surviving "old" would make three launches
  // instead of two.
  engine::Clock::advanceMs(30 * 1000);
  M_UpdateLocalNotifications();
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[1][3], "new");
}

TEST_F(HostBridgeTest, PushSwitchGatesNotifications) {
  bool recordFlag = true;
  M_SetPushFlagAccessor([&] { return recordFlag; }, [&](bool on) { recordFlag = on; });
  M_LocalNoticification("a", "b", "", "", 10, 0, 0, 1);
  EXPECT_EQ(M_GetPendingNotificationCount(), 1);
  M_Push_Off();
  EXPECT_FALSE(recordFlag);
  EXPECT_FALSE(M_Push_IsOn());
  EXPECT_EQ(M_GetPendingNotificationCount(), 0);  // off cancels what waits
  // With the switch on, a zero delay would launch at once, so the empty list shows that scheduling
  // itself is refused.
  M_LocalNoticification("a", "b", "", "", 0, 0, 0, 1);
  EXPECT_TRUE(launched.empty());
  M_Push_On();
  EXPECT_TRUE(recordFlag);
  EXPECT_TRUE(M_Push_IsOn());
}

TEST_F(HostBridgeTest, LinksGoThroughTheEngine) {
  std::vector<std::vector<std::string>> opened;
  engine::setUrlLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv);
    return true;
  });
  M_OpenURL("https://example.org/help?x=1");
  M_OpenURL("file:///etc/passwd");
  M_OpenURL(nullptr);
  // Of the three calls only the https link reaches the launcher; the file link and the null
  // pointer are dropped.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].back(), "https://example.org/help?x=1");
}

TEST_F(HostBridgeTest, AdStateFollowsTheHostCallbacks) {
  int rewards = 0;
  std::vector<bool> successes;
  std::string token;
  M_GetHostBridgeHooks().doReward = [&] { ++rewards; };
  M_GetHostBridgeHooks().setRewardSuccess = [&](bool s) { successes.push_back(s); };
  M_GetHostBridgeHooks().setToken = [&](const char* t) { token = t; };

  // Starting an ad leaves the state at 0; it moves when the host calls back.
  M_AD_Play();
  EXPECT_EQ(M_AD_GetState(), 0);
  const struct {
    void (*callback)();
    // Closed comes last on purpose: the reward checks below need the loop to end in state 3.
    int state;
  } steps[] = {{Host_onADOpend, 1}, {Host_onADStared, 2}, {Host_onADEnded, 4}, {Host_onADFailed, 5}, {Host_onADClosed, 3}};
  for (const auto& s : steps) {
    s.callback();
    EXPECT_EQ(M_AD_GetState(), s.state);
  }
  EXPECT_EQ(rewards, 1);  // only the end of a video pays
  Host_onADChanged();
  EXPECT_EQ(M_AD_GetState(), 3);

  EXPECT_FALSE(M_AD_isRewared());
  Host_onADReward(30);
  EXPECT_TRUE(M_AD_isRewared());
  EXPECT_EQ(_adState.rewardName, "item");
  EXPECT_EQ(_adState.rewardAmount, 30);
  Host_onADOpend();
  EXPECT_FALSE(M_AD_isRewared());  // pending, but not in the closed state
  // Closing again brings back state 3, so the false result below can only come from the reset and
  // not from the state.
  Host_onADClosed();
  M_AD_ResetRewared();
  EXPECT_FALSE(M_AD_isRewared());

  // A first argument of 0 reports nothing and 2 reports one success, though the last argument is
  // false both times.
  Host_onADOfferwallAdCredited(0, 10, false);
  Host_onADOfferwallAdCredited(2, 10, false);
  EXPECT_EQ(successes, std::vector<bool>{true});

  M_AD_SetUserID("u-1234");
  // The host gets the user id reversed character by character: "u-1234" becomes "4321-u".
  EXPECT_EQ(Host_getUserID(), "4321-u");
  M_SetToken("push-token");
  EXPECT_EQ(token, "push-token");
  // Without a hook no video counts as playable; once set, the hook's answer is used.
  EXPECT_FALSE(M_AD_isPlayable());
  M_GetHostBridgeHooks().isVideoPlayable = [] { return true; };
  EXPECT_TRUE(M_AD_isPlayable());
  M_AD_Init();
  EXPECT_EQ(M_AD_GetState(), 0);
  EXPECT_FALSE(_adState.rewarded);
}

}  // namespace
