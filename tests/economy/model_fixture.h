#pragma once
// Shared fixture of the model tests: a fresh writable folder per test, fixture assets in a
// folder of their own (or the real assets through HV_ASSETS), the clock under control, and
// every model global reset before and after the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a fixture asset (relative name such as "data/db_port.tsv").
  void WriteAsset(const std::string& name, const std::string& text);
  void WriteAssetBytes(const std::string& name, const std::vector<uint8_t>& bytes, bool scrambled);
  // Writes a file into the writable folder.
  void WriteWritable(const std::string& name, const std::vector<uint8_t>& bytes, bool scrambled);
  // Searches the real assets instead of the fixture folder; false when HV_ASSETS is unset
  // or lacks the named file.
  bool UseRealAssets(const std::string& mustHave);
  // The game clock reads `sec` (plus a fraction that keeps it inside that second).
  void SetNow(int32_t sec);
  std::string dir() const { return dir_; }

 private:
  std::string dir_;
};

// Resets every global of the economy and world model and drops every hook binding.
void ResetModelState();

// A tab-separated table from rows of cells.
std::string Table(const std::vector<std::vector<std::string>>& rows);
