/*
 * Checks data tables before the game relies on them and stops at the first problem, described in
 * one message. M_CheckDataTables goes through a fixed list of tables and hands each to
 * M_CheckTableFile, which picks the file, unscrambles it if needed, tests the raw bytes for UTF-8
 * and only then parses them into a grid of its own. The grid gives the line and field counts and
 * the cells for the number test. The grid the game reads from is not touched.
 */
#include "foundation/table_check.h"

#include <cstdlib>
#include <string_view>

#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/table_grid.h"

namespace {

// The lead byte tells how many continuation bytes follow, and 9 marks a byte that cannot start a
// character. On failure badAt is the offset of the lead byte, even when a later byte is the wrong
// one; on success it is not written.
bool IsUtf8(std::string_view text, size_t* badAt) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned c = p[i];
    size_t more = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 9;
    // The second test catches a character cut off by the end of the text: a lone 0xC3 as the last
    // of 2 bytes gives 1 + 1 >= 2.
    if (more == 9 || i + more >= n) {
      *badAt = i;
      return false;
    }
    for (size_t k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        *badAt = i;
        return false;
      }
    }
    i += more + 1;
  }
  return true;
}

bool IsNumber(const char* text) {
  // Needed because strtod on an empty string leaves end at its zero byte, which would pass as a
  // number below.
  if (!*text) return false;
  char* end = nullptr;
  std::strtod(text, &end);
  // The whole cell must be used up: "12" and "1.5" pass, "12a" stops at the a and fails.
  return end && *end == '\0';
}

int LineOf(const std::vector<uint8_t>& bytes, size_t at) {
  int line = 1;
  for (size_t i = 0; i < at && i < bytes.size(); ++i)
    if (bytes[i] == '\n') ++line;
  return line;
}

}  // namespace

bool M_CheckTableFile(const std::string& name, const std::vector<std::string>& numberColumns, std::string* error) {
  auto fail = [&](const std::string& where, const std::string& why) {
    if (error) *error = where + ": " + why;
    return false;
  };
  auto& files = engine::FileUtils::instance();
  std::string path = "data/" + name + ".ssv";
  // The scrambled file wins when both exist, the same order as in M_LoadTableFile, so the file
  // checked is the one the game would load.
  const bool scrambled = files.isFileExist(path);
  if (!scrambled) path = "data/" + name + ".tsv";
  if (!scrambled && !files.isFileExist(path)) return fail("data/" + name + ".tsv", "missing");
  std::vector<uint8_t> bytes;
  if (!files.getData(path, bytes)) return fail(path, "cannot be read");
  // Must come before the UTF-8 test and the parsing, which both expect plain text.
  if (scrambled) M_ScrambleBytes(bytes.data(), bytes.size(), 0);
  size_t badAt = 0;
  if (!IsUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &badAt))
    return fail(path, "line " + std::to_string(LineOf(bytes, badAt)) + ": not UTF-8 text");

  // One line and one field more than the game's grid holds, to see a table that passes it.
  clTableGrid grid(kTableMaxLines + 1, kTableMaxFields + 1, false);
  // Carriage returns are kept, so with CR LF line ends the last cell of a line would be "5\r",
  // which IsNumber refuses.
  grid.parse(bytes.data(), bytes.size());
  int lines = grid.lineCount();
  // "a\tb\n1\t2\n" parses as 3 lines, the last with one empty cell, and counts as 2. Taking it off
  // before the limit test lets a table of exactly kTableMaxLines lines end in a line feed. Only
  // one such line is removed; further ones are reported as empty lines.
  if (lines > 0 && grid.fieldCount(lines - 1) == 1 && !*grid.cell(lines - 1, 0)) --lines;  // the final line feed
  if (lines > kTableMaxLines) return fail(path, "more than " + std::to_string(kTableMaxLines) + " lines");
  if (lines < 2) return fail(path, bytes.empty() ? "empty" : "no lines after the header");
  const int fields = grid.fieldCount(0);
  if (fields > kTableMaxFields) return fail(path, "line 1: more than " + std::to_string(kTableMaxFields) + " fields");
  std::vector<int> numbers;
  for (const std::string& column : numberColumns) {
    int found = -1;
    // Names must match exactly, and the first of two equal headings is taken.
    for (int f = 0; f < fields && found < 0; ++f)
      if (column == grid.cell(0, f)) found = f;
    if (found < 0) return fail(path, "line 1: no column \"" + column + "\"");
    // Stays in step with numberColumns, so the same index gives the column's name for the message
    // below.
    numbers.push_back(found);
  }
  for (int line = 1; line < lines; ++line) {
    const std::string where = path + ": line " + std::to_string(line + 1);
    const int n = grid.fieldCount(line);
    // Tested before the field count to give the clearer message. In a table of one column an empty
    // cell is reported this way too.
    if (n == 1 && !*grid.cell(line, 0)) return fail(where, "empty line");
    if (n != fields)
      return fail(where, std::to_string(n) + " fields where the header has " + std::to_string(fields));
    // By now the line is as wide as the header, so the column indexes lie inside it.
    for (size_t k = 0; k < numbers.size(); ++k)
      if (!IsNumber(grid.cell(line, numbers[k])))
        return fail(where, "\"" + numberColumns[k] + "\" is not a number: \"" + grid.cell(line, numbers[k]) + "\"");
  }
  return true;
}

bool M_CheckDataTables(std::string* error) {
  // The columns each table's reader takes as numbers.
  static const struct {
    const char* name;
    // Columns left out here are not tested for numbers; with an empty list, as for LocalText, only
    // the text encoding and the shape of the table are checked.
    std::vector<std::string> numbers;
  } kTables[] = {
      {"db_upgrade", {"level", "exp_to_next", "levelup_gold", "levelup_stars", "world_item_gold", "total_exp",
                      "target_minutes", "ship_upgrade_cost", "ship_upgrade_minutes"}},
      {"db_items", {"id", "shop_page", "bonus_percent", "amount", "order", "star_price"}},
      {"db_port", {"id", "longitude", "latitude", "order_base", "order_top", "size", "price", "ad0", "ad1", "ad2",
                   "ad3", "order_upgrade", "share_grain", "share_metal", "share_container", "share_oil",
                   "share_lng", "share_people"}},
      {"db_startPort", {"port"}},
      {"db_portDist", {"from"}},
      {"db_news", {"id", "minutes", "people", "container", "grain", "lng", "oil", "seconds", "port1", "port2",
                   "port3", "port4", "port5"}},
      {"db_humor", {"id", "port", "gold", "seconds"}},
      {"db_goods", {"id", "lot", "chance", "base_fee", "star"}},
      {"db_ship", {"id", "level", "cost_star", "cost_gold", "sale_price", "size_level", "cap_people",
                   "cap_container", "cap_grain", "cap_oil", "cap_lng", "cap_metal", "cap_total", "distance",
                   "range", "durability", "wear_distance"}},
      {"db_skill", {"lv0", "lv20"}},
      {"db_costume", {"id", "unlock_value", "salary", "star_price"}},
      {"LocalText", {}},
  };
  for (const auto& t : kTables)
    if (!M_CheckTableFile(t.name, t.numbers, error)) return false;
  return true;
}
