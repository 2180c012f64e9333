// The table grid, table files and the JSON file helpers.
#include <string>

#include "foundation/data_file.h"
#include "foundation_test_util.h"

namespace {

using found_test::FoundationTest;

// Checks the parser that fills the shared table grid, the loading of table files into it, and the
// scrambled JSON files. Parsing replaces the grid's content, and cells are then read by line and
// field as text, integer or float. M_GetTableCol gives the number of lines and M_GetTableRow the
// highest field index. The grid tests feed text straight in through Parse, while the fixture tests
// go through assets and save files. As the grid is shared, a test has to parse or load before it
// reads.
void Parse(const std::string& text) {
  M_ParseTableData(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(TableGrid, ParsingRules) {
  struct Cell {
    int line, field;
    const char* text;
  };
  // The cases share one grid and run in order, so they also show that old cells are cleared:
  // "empty file" reads (0, 0) as empty although the case before it left "h1" there.
  struct Case {
    const char* name;
    std::string input;
    // The line count includes the empty line opened by a final line feed, so two rows ending in
    // one count as 3. The highest field is an index from zero: "h1\th2" gives 1.
    int lines, highestField;
    // A cell may lie outside the parsed text, such as field 4 after three tabs, and must then read
    // as empty.
    std::vector<Cell> cells;
  } cases[] = {
      {"escaped line feed", "a\\nb", 1, 0, {{0, 0, "a\nb"}}},
      {"three tabs", "\t\t\t", 1, 3, {{0, 0, ""}, {0, 3, ""}, {0, 4, ""}}},
      {"no final line feed", "h1\th2\nx\ty", 2, 1, {{1, 0, "x"}, {1, 1, "y"}}},
      {"final line feed", "h1\th2\nx\ty\n", 3, 1, {{2, 0, ""}, {1, 1, "y"}}},
      {"empty file", "", 1, 0, {{0, 0, ""}}},
      {"carriage return kept", "a\r\nb", 2, 0, {{0, 0, "a\r"}, {1, 0, "b"}}},
      {"lone backslash kept", "x\\t\\", 1, 0, {{0, 0, "x\\t\\"}}},
      {"widest line counts", "a\nb\tc\td\te\n", 3, 3, {{1, 3, "e"}, {0, 1, ""}}},
      {"korean text", "키\t값", 1, 1, {{0, 1, "값"}}},
  };
  for (const auto& c : cases) {
    Parse(c.input);
    EXPECT_EQ(M_GetTableCol(), c.lines) << c.name;
    EXPECT_EQ(M_GetTableRow(), c.highestField) << c.name;
    for (const auto& cell : c.cells)
      EXPECT_STREQ(M_GetTableStr(cell.line, cell.field), cell.text) << c.name;
  }
  EXPECT_STREQ(M_GetTableStr(-1, 0), "");
  EXPECT_STREQ(M_GetTableStr(0, -1), "");
  EXPECT_STREQ(M_GetTableStr(99, 0), "");
}

TEST(TableGrid, NumbersFromCells) {
  // Numbers are read from the front of the cell: "12abc" gives 12, "2.5" as an integer gives 2,
  // and a leading space is skipped. Text without a number and empty cells give 0, and 99999999999
  // is held at the largest 32-bit value.
  Parse("12abc\tabc\t\t-7\t2.5\t 40\t99999999999");
  EXPECT_EQ(M_GetTableInt(0, 0), 12);
  EXPECT_EQ(M_GetTableInt(0, 1), 0);
  EXPECT_EQ(M_GetTableInt(0, 2), 0);
  EXPECT_EQ(M_GetTableInt(0, 3), -7);
  EXPECT_EQ(M_GetTableInt(0, 4), 2);
  EXPECT_EQ(M_GetTableInt(0, 5), 40);
  EXPECT_EQ(M_GetTableInt(0, 6), 2147483647);
  EXPECT_EQ(M_GetTableInt(5, 5), 0);
  EXPECT_FLOAT_EQ(M_GetTableFloat(0, 4), 2.5f);
  EXPECT_FLOAT_EQ(M_GetTableFloat(0, 1), 0.0f);
}

TEST(TableGrid, LinesAndFieldsPastTheGridAreDropped) {
  std::string tall;
  for (int i = 0; i < 2100; ++i) tall.append("line").append(std::to_string(i)).append("\n");
  Parse(tall);
  EXPECT_EQ(M_GetTableCol(), kTableMaxLines);
  // Lines count from zero, so 2047 is the last of the 2048 kept, and the remaining lines are
  // ignored.
  EXPECT_STREQ(M_GetTableStr(2047, 0), "line2047");
  EXPECT_STREQ(M_GetTableStr(2048, 0), "");

  std::string wide;
  for (int i = 0; i < 1100; ++i) wide.append("f").append(std::to_string(i)).append("\t");
  wide += "\nnext";
  Parse(wide);
  EXPECT_EQ(M_GetTableRow(), kTableMaxFields - 1);
  EXPECT_STREQ(M_GetTableStr(0, 1027), "f1027");
  EXPECT_STREQ(M_GetTableStr(0, 1028), "");
  EXPECT_STREQ(M_GetTableStr(1, 0), "next");
  EXPECT_EQ(M_GetTableCol(), 2);
}

class TableFileTest : public FoundationTest {};

TEST_F(TableFileTest, ScrambledTableShadowsThePlainOne) {
  writeAsset("data/db_goods.tsv", "id\tname\n1\tplain\n");
  ASSERT_TRUE(M_LoadTableFile("db_goods", 0));
  EXPECT_STREQ(M_GetTableStr(1, 1), "plain");

  // The plain file is still there, so from here on both forms exist and the scrambled one is
  // chosen.
  writeAsset("data/db_goods.ssv", Scrambled("id\tname\n1\tscrambled\n"));
  ASSERT_TRUE(M_LoadTableFile("db_goods", 0));
  EXPECT_STREQ(M_GetTableStr(1, 1), "scrambled");
  EXPECT_EQ(M_GetTableCol(), 3);
}

TEST_F(TableFileTest, MissingTableKeepsTheLoadedOne) {
  writeAsset("data/db_ship.tsv", "id\n7\n");
  ASSERT_TRUE(M_LoadTableFile("db_ship"));
  EXPECT_FALSE(M_LoadTableFile("db_nothing"));
  EXPECT_FALSE(M_LoadTableFile(nullptr));
  // The failed loads must leave the grid untouched, so the 7 from db_ship is still readable after
  // both of them.
  EXPECT_EQ(M_GetTableInt(1, 0), 7);
}

TEST_F(TableFileTest, JsonFileRoundTrip) {
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("gold", 123456, a);
  doc.AddMember("time", int64_t{1700000000123}, a);
  doc.AddMember("name", rapidjson::Value("하버베일 \"quoted\"", a), a);
  rapidjson::Value list(rapidjson::kArrayType);
  for (int i = 0; i < 600; ++i) list.PushBack(i, a);  // long enough to cross the mask halves
  doc.AddMember("list", list, a);
  // doubles whose shortest text a quick parse would read back one step off
  doc.AddMember("tiny", -1.3901826589887149e-18, a);
  doc.AddMember("huge", 1.7e132, a);
  ASSERT_TRUE(M_SaveJsonFile("com.quorvix.hvt.opt", doc));

  const std::string raw = readSave("com.quorvix.hvt.opt");
  EXPECT_EQ(raw.find("gold"), std::string::npos);  // scrambled on disk

  rapidjson::Document back;
  ASSERT_TRUE(M_LoadJsonFile("com.quorvix.hvt.opt", back));
  EXPECT_TRUE(back == doc);
  EXPECT_EQ(back["time"].GetInt64(), 1700000000123);
  // Compared exactly, because a tolerant comparison would hide a double that came back one step
  // off.
  EXPECT_EQ(back["tiny"].GetDouble(), -1.3901826589887149e-18);
  EXPECT_EQ(back["huge"].GetDouble(), 1.7e132);
}

TEST_F(TableFileTest, DamagedJsonFilesAreRejected) {
  // Builds a save file: a four-byte length, lowest byte first, then the text, all scrambled
  // together. A length of 500 becomes F4 01 00 00. The cast to unsigned gives a negative length
  // its two's complement bytes, so -4 becomes FC FF FF FF.
  auto withLength = [](int32_t len, const std::string& text) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(len) >> (8 * i));
    return Scrambled(bytes + text);
  };
  // The text {"a":1} is 7 bytes long. "Cut text" claims 7 but holds 5, while "not json" has the
  // right length, so only the parser can refuse it. "Unscrambled" is well formed except that it
  // was never scrambled.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"length past the end", withLength(500, "{\"a\":1}")},
      {"negative length", withLength(-4, "{\"a\":1}")},
      {"zero length", withLength(0, "{\"a\":1}")},
      {"cut text", withLength(7, "{\"a\":")},
      {"not json", withLength(7, "garbage")},
      {"unscrambled", std::string("\x07\0\0\0{\"a\":1}", 11)},
      {"three bytes", Scrambled("abc")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    writeSave("bad.json", c.bytes);
    rapidjson::Document doc;
    EXPECT_FALSE(M_LoadJsonFile("bad.json", doc)) << c.name;
  }
  rapidjson::Document doc;
  EXPECT_FALSE(M_LoadJsonFile("missing.json", doc));

  // 200000 nested arrays: a parser that calls itself once per level would need as many stack
  // frames.
  std::string deep(200000, '[');
  deep += std::string(200000, ']');
  writeSave("deep.json", withLength(static_cast<int32_t>(deep.size()), deep));
  EXPECT_TRUE(M_LoadJsonFile("deep.json", doc));  // nesting does not exhaust the stack
}

}  // namespace
