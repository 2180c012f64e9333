#pragma once
// Reads the shipped tables of the checkout (found through HV_ASSETS) into plain rows, so that
// each check can look at several tables at once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using Row = std::vector<std::string>;

struct DataTable {
  std::string name;
  std::vector<Row> rows;  // every line the game reads, header lines included
  int highestField = 0;

  // Cell text; "" outside the table.
  const std::string& cell(size_t line, size_t field) const;
  int num(size_t line, size_t field) const;    // the game's integer reading
  float real(size_t line, size_t field) const;  // the game's float reading
};

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The table as the game's reader sees it; fails the test when it is missing.
  DataTable load(const std::string& name);
  // Ids in column 0 of the data lines of db_port.
  std::set<int> portIds();
  bool assetExists(const std::string& path) const;
  const std::string& assets() const { return assets_; }

 private:
  std::string assets_;
};

// Lines of a command's standard output and its exit status (-1 when it could not run).
struct CommandResult {
  int status = -1;
  std::vector<std::string> lines;
};
CommandResult RunCommand(const std::string& command);

// The printf conversions of a text in order, "%%" left out.
std::vector<std::string> FormatSpecifiers(const std::string& text);

// A list of problems as one message, one a line.
std::string Lines(const std::vector<std::string>& items);
