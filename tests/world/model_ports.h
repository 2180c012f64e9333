/*
 * Builds the text of a port table from a few typed fields, so that a test sets only the columns it
 * cares about. PortCells lays one row out in file column order, and PortTable puts a header before
 * the rows and joins them with the fixture's Table.
 */
#pragma once
// Fixture rows of "db_port" for the world model tests.
#include <string>
#include <vector>

#include "tests/economy/model_fixture.h"

struct PortRow {
  int id = 0;
  // Any row with a nonzero value here is hidden from the catalogue.
  int col1 = 0;
  // Left empty, the name becomes "port" plus the id.
  std::string name;
  std::string region = "eu";
  int longitude = 0;
  int latitude = 0;
  int orderBase = 10;
  int size = 1;
  int price = 10000;
  int adCost[4] = {100, 200, 300, 400};
  int orderUpgradeCost = 2000;
  int share[6] = {10, 20, 30, 40, 50, 60};  // by category
};

inline std::vector<std::string> PortCells(const PortRow& p) {
  // Columns not set below stay "0".
  std::vector<std::string> row(45, "0");
  row[0] = std::to_string(p.id);
  row[1] = std::to_string(p.col1);
  row[2] = p.name.empty() ? "port" + std::to_string(p.id) : p.name;
  row[3] = "t3";
  row[4] = "flag" + std::to_string(p.id);
  row[5] = p.region;
  row[8] = std::to_string(p.longitude);
  row[9] = std::to_string(p.latitude);
  row[10] = "123456";
  row[11] = std::to_string(p.orderBase);
  row[14] = "99";
  row[16] = std::to_string(p.size);
  row[17] = std::to_string(p.price);
  for (int i = 0; i < 4; ++i) row[18 + i] = std::to_string(p.adCost[i]);
  row[22] = std::to_string(p.orderUpgradeCost);
  // File order of the share columns 25..30: Grain, METAL, Container, Oil, LNG, People.
  const int columns[6] = {30, 27, 25, 28, 29, 26};
  for (int c = 0; c < 6; ++c) {
    row[columns[c]] = std::to_string(p.share[c]);
    // paramB repeats the share order seven columns further on, in 32..37.
    row[columns[c] + 7] = std::to_string(p.share[c] + 1);  // paramB
  }
  // paramC lies 13 columns after the share. For category 0 that would be column 43, which holds
  // the description, so it has no column and the loop starts at 1.
  const int paramC[6] = {-1, 40, 38, 41, 42, 39};
  for (int c = 1; c < 6; ++c) row[paramC[c]] = std::to_string(p.share[c] + 2);
  row[43] = "desc" + std::to_string(p.id);
  return row;
}

inline std::string PortTable(const std::vector<PortRow>& rows) {
  std::vector<std::vector<std::string>> table = {{"id", "hidden", "name"}};
  for (const auto& r : rows) table.push_back(PortCells(r));
  return Table(table);
}
