/*
 * Tests a settings store that keeps typed values under string keys and saves them to a text file,
 * one key and value per line with a tab between. Values live in memory until flush writes them,
 * and a new object on the same path reads them back. The tests cover exact round trips, defaults
 * for absent or unfit values, recovery from a damaged file, and the shared instance that follows
 * the writable folder.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/file_utils.h"
#include "engine/user_default.h"
#include "services_test_util.h"

using engine::FileUtils;
using engine::UserDefault;
using svc_test::readText;
using svc_test::TempDir;
using svc_test::writeText;

namespace {

TEST(UserDefault, RoundTripsEveryType) {
  TempDir dir;
  const std::string path = dir / "settings.txt";
  // Tabs and newlines separate fields and lines in the file, and the backslash starts an escape.
  // Used as value and as key, this text comes back only if both are escaped.
  const std::string tricky = "tab\there\nnew line \\n back\\slash \xed\x95\x9c\xea\xb8\x80 =";
  {
    UserDefault settings(path);
    settings.setBool("music", true);
    settings.setBool("sound", false);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // direct literal.
    settings.setInt("level", -2147483647 - 1);
    settings.setFloat("volume", 0.1f);
    settings.setDouble("scale", 1.0 / 3.0);
    settings.setDouble("huge", std::numeric_limits<double>::max());
    settings.setString("name", tricky);
    settings.setString(tricky, "key with every escape");
    settings.setString("empty", "");
    settings.setString("", "ignored");
    ASSERT_TRUE(settings.flush());
  }
  UserDefault settings(path);
  EXPECT_TRUE(settings.getBool("music"));
  // The default is the opposite of the stored value, so a missing key could not pass for a stored
  // false.
  EXPECT_FALSE(settings.getBool("sound", true));
  EXPECT_EQ(settings.getInt("level"), -2147483647 - 1);
  EXPECT_EQ(settings.getFloat("volume"), 0.1f);
  EXPECT_EQ(settings.getDouble("scale"), 1.0 / 3.0);
  // The floating-point checks compare exactly, so the file must hold enough digits to restore the
  // same bits.
  EXPECT_EQ(settings.getDouble("huge"), std::numeric_limits<double>::max());
  EXPECT_EQ(settings.getString("name"), tricky);
  EXPECT_EQ(settings.getString(tricky), "key with every escape");
  EXPECT_TRUE(settings.hasKey("empty"));
  // A stored empty string counts as a value and must not be replaced by the default.
  EXPECT_EQ(settings.getString("empty", "default"), "");
  EXPECT_FALSE(settings.hasKey(""));
}

TEST(UserDefault, MissingOrMistypedValuesGiveTheDefault) {
  TempDir dir;
  UserDefault settings(dir / "settings.txt");
  EXPECT_TRUE(settings.getBool("none", true));
  EXPECT_EQ(settings.getInt("none", 7), 7);
  EXPECT_EQ(settings.getFloat("none", 2.5f), 2.5f);
  EXPECT_EQ(settings.getDouble("none", -1.0), -1.0);
  EXPECT_EQ(settings.getString("none", "x"), "x");

  // A number must fill the whole text and fit the type: "12abc" is not read as 12, 99999999999
  // exceeds an int, and 0.5 is not cut down to 0.
  settings.setString("text", "12abc");
  settings.setString("big", "99999999999");
  settings.setDouble("half", 0.5);
  EXPECT_EQ(settings.getInt("text", 7), 7);
  EXPECT_EQ(settings.getInt("big", 7), 7);
  EXPECT_EQ(settings.getInt("half", 7), 7);
  EXPECT_TRUE(settings.getBool("text", true));
  EXPECT_EQ(settings.getDouble("text", -1.0), -1.0);

  settings.setInt("gone", 3);
  settings.removeKey("gone");
  EXPECT_EQ(settings.getInt("gone", 9), 9);
}

TEST(UserDefault, DamagedFileGivesDefaultsKeepsGoodLinesAndACopy) {
  TempDir dir;
  const std::string path = dir / "settings.txt";
  const char junk[] = "\0\x01\xff\xfe garbage without a tab\n";
  std::string damaged = "level\t12\n" + std::string(junk, sizeof junk - 1);
  // Each line breaks the format in its own way: an unknown escape, a second tab, a lone backslash
  // at the end, an empty key, and a last line without tab or newline. The good volume line among
  // them shows that reading goes on after an error.
  damaged += "bad\\qescape\tx\n"
             "two\ttabs\there\n"
             "trailing\tbackslash\\\n"
             "\tno key\n"
             "volume\t0.75\n"
             "cut off in the mid";
  writeText(path, damaged);

  testing::internal::CaptureStderr();
  UserDefault settings(path);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("damaged"), std::string::npos) << log;

  EXPECT_EQ(settings.getInt("level"), 12);
  EXPECT_EQ(settings.getFloat("volume"), 0.75f);
  EXPECT_EQ(settings.getString("two", "default"), "default");
  EXPECT_EQ(settings.getString("trailing", "default"), "default");
  // The copy must match byte for byte, including the zero byte, so nothing is lost when the next
  // flush replaces the original.
  EXPECT_EQ(readText(path + ".damaged"), damaged);

  // The next flush writes a clean file that reads back without complaint.
  ASSERT_TRUE(settings.flush());
  testing::internal::CaptureStderr();
  UserDefault again(path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.getInt("level"), 12);
}

TEST(UserDefault, FlushReplacesTheFileWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir / "settings.txt";
  UserDefault settings(path);
  settings.setInt("coins", 5);
  ASSERT_TRUE(settings.flush());
  std::string before = readText(path);

  // With the folder gone the write fails and reports it; the values stay in memory.
  TempDir other;
  // The folder "gone" is never created, and flush does not create it.
  UserDefault lost(other / "gone/settings.txt");
  lost.setInt("coins", 6);
  EXPECT_FALSE(lost.flush());
  EXPECT_EQ(lost.getInt("coins"), 6);

  settings.setInt("coins", 6);
  ASSERT_TRUE(settings.flush());
  EXPECT_NE(readText(path), before);
  // Two flushes must leave just the settings file, with no temporary file beside it.
  EXPECT_EQ(FileUtils::instance().listFiles(dir.path()), std::vector<std::string>{"settings.txt"});
}

TEST(UserDefault, InstanceFollowsTheWritableFolder) {
  TempDir first, second;
  auto& files = FileUtils::instance();
  ASSERT_TRUE(files.setWritablePath(first.path()));
  // Left unflushed on purpose: the change of folder below has to save it.
  UserDefault::instance().setString("owner", "first");  // not flushed yet

  ASSERT_TRUE(files.setWritablePath(second.path()));
  // The shared instance now belongs to the second folder, so a value from the first must not carry
  // over.
  EXPECT_EQ(UserDefault::instance().getString("owner", "none"), "none");
  EXPECT_EQ(UserDefault::instance().path(), second / UserDefault::kFileName);

  // Switching folders saved the pending value to the first folder's file.
  EXPECT_EQ(UserDefault(first / UserDefault::kFileName).getString("owner"), "first");
  files.setWritablePath("");
}

}  // namespace
