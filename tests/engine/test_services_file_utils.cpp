/*
 * Checks how asset names are resolved through an ordered list of search folders, and how files are
 * written, listed and removed in a writable folder. The fixture builds two asset folders that
 * share one file name, so the text read back tells which folder won. It works on the shared
 * FileUtils instance and therefore clears both settings after each test.
 */
#include <gtest/gtest.h>

#include "engine/file_utils.h"
#include "services_test_util.h"

using engine::FileUtils;
using svc_test::readText;
using svc_test::TempDir;
using svc_test::writeText;

namespace {

struct FileUtilsTest : ::testing::Test {
  TempDir dir;
  FileUtils& files = FileUtils::instance();

  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    writeText(dir / "mod/data/table.tsv", "from mod");
    writeText(dir / "base/data/table.tsv", "from base");
    writeText(dir / "base/data/only_base.tsv", "base only");
    // A folder with a file-like name, so that a lookup testing mere existence would wrongly find
    // it.
    std::filesystem::create_directories(dir / "base/data/folder.tsv");
    // One path comes without a trailing slash and one with it. Both forms must work.
    files.setSearchPaths({dir / "mod", dir / "base/"});
    ASSERT_TRUE(files.setWritablePath(dir / "save/nested"));
  }
  void TearDown() override {
    files.setSearchPaths({});
    files.setWritablePath("");
  }
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
  EXPECT_EQ(files.searchPaths()[0], dir / "mod/");  // a slash is added where missing
  EXPECT_EQ(files.fullPathFor("data/table.tsv"), dir / "mod/data/table.tsv");
  EXPECT_EQ(files.getString("data/table.tsv"), "from mod");
  EXPECT_EQ(files.getString("data/only_base.tsv"), "base only");

  files.setSearchPaths({dir / "base", dir / "mod"});
  EXPECT_EQ(files.getString("data/table.tsv"), "from base");
}

TEST_F(FileUtilsTest, AbsolutePathsBypassTheSearchPaths) {
  std::string absolute = dir / "base/data/only_base.tsv";
  EXPECT_EQ(files.fullPathFor(absolute), absolute);
  EXPECT_TRUE(files.isFileExist(absolute));
  std::vector<uint8_t> data;
  ASSERT_TRUE(files.getData(absolute, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "base only");

  // An absolute name that does not exist gives an empty result, not an error.
  EXPECT_EQ(files.fullPathFor(dir / "base/data/nothing.tsv"), "");
  // An absolute name is not looked up under the search paths.
  EXPECT_EQ(files.fullPathFor("/data/table.tsv"), "");
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersAreNotFound) {
  for (const std::string name : {"data/none.tsv", "", "data/folder.tsv", "data"}) {
    EXPECT_EQ(files.fullPathFor(name), "") << name;
    EXPECT_FALSE(files.isFileExist(name)) << name;
    // The 7 is a marker: a failed read must leave the caller's buffer as it was.
    std::vector<uint8_t> data{7};
    EXPECT_FALSE(files.getData(name, data)) << name;
    EXPECT_EQ(data, std::vector<uint8_t>{7}) << name;
    EXPECT_EQ(files.getString(name), "") << name;
  }
  files.setSearchPaths({});
  EXPECT_EQ(files.fullPathFor("data/table.tsv"), "");
}

TEST_F(FileUtilsTest, EmptyAssetReadsAsEmpty) {
  writeText(dir / "base/empty.bin", "");
  // Starts non-empty so that the read must clear it. Success with no bytes is thus kept apart from
  // a missing file, which returns false and leaves the buffer alone.
  std::vector<uint8_t> data{1};
  EXPECT_TRUE(files.getData("empty.bin", data));
  EXPECT_TRUE(data.empty());
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedAndHoldsRelativeNames) {
  EXPECT_EQ(files.writablePath(), dir / "save/nested/");
  EXPECT_TRUE(std::filesystem::is_directory(files.writablePath()));
  EXPECT_EQ(files.writableFullPath("a.sav"), dir / "save/nested/a.sav");
  EXPECT_EQ(files.writableFullPath(dir / "x"), dir / "x");

  ASSERT_TRUE(files.writeString("a.sav", "first"));
  ASSERT_TRUE(files.writeString("a.sav", "second, longer"));
  // A zero byte, a byte above 127 and a newline would show up any text handling or C-string length
  // on the way to disk.
  const char binary[] = {'\0', '\xff', '\n'};
  ASSERT_TRUE(files.writeData("b.bin", binary, sizeof binary));
  EXPECT_EQ(readText(dir / "save/nested/a.sav"), "second, longer");
  EXPECT_EQ(readText(dir / "save/nested/b.bin"), std::string(binary, sizeof binary));
  // The replacement leaves no temporary file behind.
  EXPECT_EQ(files.listFiles(""), (std::vector<std::string>{"a.sav", "b.bin"}));

  EXPECT_TRUE(files.removeFile("a.sav"));
  // The second removal finds nothing and must say so.
  EXPECT_FALSE(files.removeFile("a.sav"));
  EXPECT_EQ(files.listFiles(""), std::vector<std::string>{"b.bin"});
  EXPECT_TRUE(files.listFiles("no_such_folder").empty());
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(files.writeString("keep.sav", "old"));
  // Only the writable folder itself is created on demand. A missing subfolder in the name makes
  // the write fail.
  EXPECT_FALSE(files.writeString("missing_folder/keep.sav", "new"));
  EXPECT_FALSE(files.writeString("", "new"));
  // A folder in the way of the rename: the write fails, nothing is half-written.
  std::filesystem::create_directories(files.writableFullPath("taken"));
  writeText(files.writableFullPath("taken/inner"), "x");
  EXPECT_FALSE(files.writeString("taken", "new"));
  EXPECT_EQ(readText(files.writableFullPath("keep.sav")), "old");
  // The folder "taken" exists but is not listed, so the listing holds files only. It also shows
  // that the failed writes left no temporary file here.
  EXPECT_EQ(files.listFiles(""), std::vector<std::string>{"keep.sav"});
}

}  // namespace
