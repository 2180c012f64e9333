/*
 * Gives file tests a fixture that points the engine's search and writable paths at a private
 * temporary folder and sets the clock offset to zero. SetUp saves the previous paths and TearDown
 * puts them back before deleting the folder. In between, a test plants files with writeAsset or
 * writeSave, runs the code under test, and compares raw disk bytes through readSave and Scrambled.
 */
#pragma once
// A fresh temporary folder per test, holding an asset folder (the only search path) and
// the writable folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/file_utils.h"
#include "foundation/data_file.h"

namespace found_test {

class FoundationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a mutable string that
    // ends in them.
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-found-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "assets/data");
    savedSearch_ = engine::FileUtils::instance().searchPaths();
    savedWritable_ = engine::FileUtils::instance().writablePath();
    engine::FileUtils::instance().setSearchPaths({root_ + "assets/"});
    engine::FileUtils::instance().setWritablePath(root_ + "save/");
    engine::Clock::setOffsetMs(0);
    M_InitQuorFileSystem();
  }
  void TearDown() override {
    M_InitQuorFileSystem();
    engine::Clock::setOffsetMs(0);
    engine::FileUtils::instance().setSearchPaths(savedSearch_);
    engine::FileUtils::instance().setWritablePath(savedWritable_);
    // With an error_code, remove_all reports a failed deletion there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string assetPath(const std::string& name) const { return root_ + "assets/" + name; }
  std::string savePath(const std::string& name) const { return root_ + "save/" + name; }

  void writeAsset(const std::string& name, const std::string& bytes) const { write(assetPath(name), bytes); }
  void writeSave(const std::string& name, const std::string& bytes) const { write(savePath(name), bytes); }
  std::string readSave(const std::string& name) const {
    // A missing file reads as an empty string, just like an empty one.
    std::ifstream in(savePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // bytes XORed with the scramble mask from stream position 0
  static std::string Scrambled(std::string bytes) {
    M_ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
    return bytes;
  }

  std::string root_;

 private:
  static void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the tested code opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> savedSearch_;
  std::string savedWritable_;
};

}  // namespace found_test
