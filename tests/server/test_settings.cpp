/*
 * Checks how the settings file is created, read and refused, each time through LoadSettings on a
 * path in a temporary directory. A missing file is written with defaults and counts as success. A
 * file with a bad line fails as a whole, with an error that names the line and leaves the caller's
 * settings as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "server/settings.h"
#include "server_test_util.h"

using hvserver::Settings;

TEST(ServerSettings, FirstStartWritesDefaultsThatReadBack) {
  hvtest::TempDir dir;
  std::string path = dir.file("server.conf");
  Settings s;
  std::string error;
  ASSERT_TRUE(hvserver::LoadSettings(path, s, error)) << error;
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the application password";
  EXPECT_NE(hvtest::ReadFile(path).find("app_password = 0000"), std::string::npos);

  Settings again;
  // A value unlike the default shows that the second load really takes the password from the file.
  again.appPassword = "changed";
  ASSERT_TRUE(hvserver::LoadSettings(path, again, error)) << error;
  EXPECT_EQ(again.appPassword, "0000");
  EXPECT_EQ(again.mailItems, std::vector<int>{202});
}

TEST(ServerSettings, ReadsValuesAndRefusesBadLines) {
  hvtest::TempDir dir;
  std::string path = dir.file("server.conf");
  // Spaces around keys, values and list items are dropped, and comments and blank lines are
  // skipped.
  hvtest::WriteFile(path, "# comment\n app_password = 4321 \nmail_items = 202, 7\nrate_per_second = 2.5\n\n"
                          "database = postgresql://game@db:5432/harbovale\ntrusted_proxies = 10.0.0.5, ::1\n");
  Settings s;
  std::string error;
  ASSERT_TRUE(hvserver::LoadSettings(path, s, error)) << error;
  EXPECT_EQ(s.appPassword, "4321");
  EXPECT_EQ(s.mailItems, (std::vector<int>{202, 7}));
  EXPECT_DOUBLE_EQ(s.ratePerSecond, 2.5);
  EXPECT_EQ(s.database, "postgresql://game@db:5432/harbovale");
  EXPECT_EQ(s.trustedProxies, (std::vector<std::string>{"10.0.0.5", "::1"}));

  struct Bad {
    const char* text;
    const char* mention;
  } bad[] = {
      {"no_such_key = 1\n", "unknown setting"},
      {"threads = many\n", "bad value for threads"},
      {"threads = 0\n", "bad value for threads"},
      {"max_body_bytes = -5\n", "bad value"},
      {"public_url = ftp://x/\n", "bad value for public_url"},
      {"just words\n", "key = value"},
      {"database = mysql://x/y\n", "bad value for database"},
      {"trusted_proxies = 10.0.0.5,,\n", "bad value for trusted_proxies"},
  };
  for (const Bad& b : bad) {
    hvtest::WriteFile(path, std::string("app_id = 102\n") + b.text);
    Settings t;
    t.threads = 3;
    EXPECT_FALSE(hvserver::LoadSettings(path, t, error)) << b.text;
    EXPECT_NE(error.find(b.mention), std::string::npos) << error;
    EXPECT_NE(error.find(":2:"), std::string::npos) << "names the line: " << error;
    EXPECT_EQ(t.threads, 3) << "a bad file changes nothing";
  }
}
