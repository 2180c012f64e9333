/*
 * Checks which links the engine agrees to open and how it hands them to the desktop's handler
 * program. Most of the checks replace the launcher with one that records its argument list, so no
 * real program starts. The spawn tests use the real launcher, with a small script standing in for
 * the handler.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/open_url.h"
#include "services_test_util.h"

using svc_test::readText;
using svc_test::ScopedEnv;
using svc_test::TempDir;
using svc_test::writeText;

namespace {

struct OpenUrlTest : ::testing::Test {
  std::vector<std::vector<std::string>> launched;

  void SetUp() override {
    engine::setUrlLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void TearDown() override { engine::setUrlLauncher(nullptr); }
};

TEST_F(OpenUrlTest, OnlyWebAndMailLinksAreOpened) {
  // Besides the scheme, this covers spaces, control characters, an empty host and excessive
  // length. The 22 is the 20 characters of the address plus the zero byte and the x, which a
  // C-string constructor would cut off.
  const std::pair<std::string, bool> cases[] = {
      {"https://example.com/help?lang=ko&id=3", true},
      {"http://127.0.0.1:8080/", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"--help", false},
      {"-https://example.com", false},
      {"example.com", false},
      {"https://", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--new-window", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  for (const auto& [url, allowed] : cases) {
    launched.clear();
    EXPECT_EQ(engine::openURL(url), allowed) << url;
    // A refused link must not get as far as the launcher, so the return value alone is not enough.
    EXPECT_EQ(launched.size(), allowed ? 1u : 0u) << url;
  }
}

TEST_F(OpenUrlTest, ShellCharactersReachTheHandlerAsOneArgument) {
  const std::string url = "https://example.com/a;touch${IFS}x|id&&$(reboot)`id`'\"<>*?";
  ASSERT_TRUE(engine::openURL(url));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(OpenUrlTest, LauncherFailureIsReported) {
  engine::setUrlLauncher([](const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(engine::openURL("https://example.com/"));
}

// The real launcher with a stand-in xdg-open on PATH: the link arrives untouched and none
// of the commands hidden in it runs.
TEST(OpenUrlSpawn, StartsTheHandlerWithoutAShell) {
  TempDir dir;
  const std::string script = dir / "xdg-open";
  // The script writes to a temporary name and then renames it, so the wait below never sees a
  // half-written file.
  writeText(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/arg.tmp\"\n"
                    "mv \"$(dirname \"$0\")/arg.tmp\" \"$(dirname \"$0\")/arg\"\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  const char* oldPath = std::getenv("PATH");
  // The temporary folder goes first so that its xdg-open is found. The old PATH stays behind it
  // because the script needs dirname and mv.
  std::string path = dir.path() + ":" + (oldPath ? oldPath : "");
  // A link containing spaces is refused, so ${IFS} takes their place. A shell would expand it and
  // create the pwned files.
  const std::string url = "https://example.com/?q=$(touch${IFS}" + dir.path() + "pwned);touch${IFS}" +
                          dir.path() + "pwned2`touch${IFS}" + dir.path() + "pwned3`";
  {
    ScopedEnv withStandIn("PATH", path.c_str());
    ASSERT_TRUE(engine::openURL(url));
  }

  // The handler runs detached and openURL does not wait for it, so its result has to be polled
  // for.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir / "arg") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(readText(dir / "arg"), url);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned3"));
}

TEST(OpenUrlSpawn, MissingHandlerIsAFailure) {
  EXPECT_FALSE(engine::spawnDetached({"hv-no-such-program-anywhere"}));
  // An empty argument list names no program and must fail cleanly.
  EXPECT_FALSE(engine::spawnDetached({}));
}

}  // namespace
