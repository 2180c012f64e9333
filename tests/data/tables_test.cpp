// The data tables as the game reads them: ids that other tables and the code rely on exist,
// ids run without gaps where the readers need it, and no text overflows the field it is
// copied into.
#include <algorithm>
#include <cmath>

#include "tests/data/data_fixture.h"

namespace {

// Byte capacities of the record fields the tables are copied into (the last byte is the
// terminating zero).
struct Field {
  // Counted from 0, as in DataTable::cell.
  size_t column;
  // Measured in bytes, not letters: a Korean letter takes three bytes in UTF-8.
  size_t capacity;
  const char* what;
};

// The comparison is >= because the terminating zero needs a byte too: with a capacity of 128, a
// text of 127 bytes fits and one of 128 is reported with "room for 127". firstLine skips the
// header lines, and messages add 1 so that lines are counted from 1.
void CheckCapacities(const DataTable& t, size_t firstLine, std::initializer_list<Field> fields,
                     std::vector<std::string>& problems) {
  for (size_t i = firstLine; i < t.rows.size(); ++i)
    for (const Field& f : fields)
      if (t.cell(i, f.column).size() >= f.capacity)
        problems.push_back(t.name + " line " + std::to_string(i + 1) + ": " + f.what + " is " +
                           std::to_string(t.cell(i, f.column).size()) + " bytes, room for " +
                           std::to_string(f.capacity - 1));
}

// Data lines must carry ids 1, 2, 3, ... in order.
void CheckContiguousIds(const DataTable& t, size_t firstLine, std::vector<std::string>& problems) {
  // Counts along with the lines. With ids 1, 2, 4 the third data line is reported as id 4,
  // expected 3.
  int expected = 1;
  for (size_t i = firstLine; i < t.rows.size(); ++i, ++expected)
    if (t.num(i, 0) != expected) {
      problems.push_back(t.name + " line " + std::to_string(i + 1) + ": id " + t.cell(i, 0) +
                         ", expected " + std::to_string(expected));
      return;  // the lines after a gap would all repeat it
    }
}

// Gaps and any order are allowed here, unlike in CheckContiguousIds. An id that is not a number,
// or an empty line in the middle of the table, reads as 0 and is reported as not above 0.
void CheckUniqueIds(const DataTable& t, size_t firstLine, std::vector<std::string>& problems) {
  std::set<int> seen;
  for (size_t i = firstLine; i < t.rows.size(); ++i) {
    const int id = t.num(i, 0);
    if (id <= 0) problems.push_back(t.name + " line " + std::to_string(i + 1) + ": id must be above 0");
    else if (!seen.insert(id).second) problems.push_back(t.name + ": id " + std::to_string(id) + " twice");
  }
}

class TablesTest : public DataTest {};

// The tables are generated; a hand edit would be lost on the next run of the generator.
TEST_F(TablesTest, TablesMatchTheirDesignData) {
  // RunCommand collects standard output only, so 2>&1 is needed for the generator's error messages
  // to appear in the failure text.
  const CommandResult check = RunCommand(std::string(HV_PYTHON) + " \"" + HV_SOURCE_DIR +
                                         "/tools/economy/build_tables.py\" --check 2>&1");
  EXPECT_EQ(check.status, 0) << Lines(check.lines);
}

// Checks each ship on its own first and collects categories, ids and unlock levels along the way.
// The rules about the catalogue as a whole follow after the loop, when these collections are
// complete.
TEST_F(TablesTest, ShipCatalogue) {
  const DataTable ships = load("db_ship");
  // A table with a header and no ships ends the test here, before it can bury the cause under
  // follow-up messages.
  ASSERT_GT(ships.rows.size(), 1u);
  std::vector<std::string> problems;
  CheckUniqueIds(ships, 1, problems);
  CheckCapacities(ships, 1,
                  {{2, 256, "name"}, {3, 256, "image"}, {4, 256, "category"}, {30, 1024, "description"},
                   {31, 1024, "text 31"}},
                  problems);
  // The order matters: a category's position is used below as the offset to its goods column, so
  // sorting or inserting names would test the wrong columns.
  const std::vector<std::string> categories = {"People", "Container", "Grain", "Oil", "LNG", "Metal"};
  std::map<std::string, int> perCategory;
  std::set<int> ids;
  std::set<int> unlockLevels;
  for (size_t i = 1; i < ships.rows.size(); ++i) {
    const std::string where = "ship " + ships.cell(i, 0) + ": ";
    const int level = ships.num(i, 1);
    ids.insert(ships.num(i, 0));
    const std::string& category = ships.cell(i, 4);
    const auto c = std::find(categories.begin(), categories.end(), category);
    if (c == categories.end()) {
      problems.push_back(where + "unknown category " + category);
      // The remaining checks need the category's position, which an unknown category does not
      // have.
      continue;
    }
    ++perCategory[category];
    // Metal ships do not count towards the rule that something new unlocks in each stretch of ten
    // levels, so a stretch with nothing but Metal ships is reported.
    if (category != "Metal") unlockLevels.insert(level);
    if (level < 1 || level > 100) problems.push_back(where + "level outside 1..100");
    // One of the two prices is enough; a ship is reported only when both are missing.
    if (ships.num(i, 10) <= 0 && ships.num(i, 9) <= 0) problems.push_back(where + "no price in gold or stars");
    if (ships.num(i, 15) <= 0) problems.push_back(where + "no sale price");
    const int size = ships.num(i, 16);
    if (size < 1 || size > 4) problems.push_back(where + "size level outside 1..4");
    // The category's own goods type (ship category index = goods type code).
    const size_t own = static_cast<size_t>(c - categories.begin());
    // The goods columns start at 17 in the order of the categories list: Oil has position 3, so an
    // Oil ship needs a value above 0 in column 20.
    if (ships.num(i, 17 + own) <= 0) problems.push_back(where + "cannot carry its own category's goods");
    if (ships.real(i, 24) <= 0 || ships.num(i, 27) <= 0) problems.push_back(where + "no speed or range");
    if (ships.num(i, 36) <= 0) problems.push_back(where + "no reference image width");
    if (ships.num(i, 37) <= 0 || ships.real(i, 41) <= 0) problems.push_back(where + "no durability or wear distance");
    if (!assetExists("textures/ships/" + ships.cell(i, 3))) problems.push_back(where + "picture textures/ships/" + ships.cell(i, 3) + " is missing");
    if (ships.cell(i, 2).empty() || ships.cell(i, 2)[0] == ' ' || ships.cell(i, 3).empty())
      problems.push_back(where + "the reader skips a ship whose name or image is empty");
  }
  // Reading a category that was never counted creates it with 0, so it is reported like any other
  // empty one.
  for (const auto& c : categories)
    if (perCategory[c] == 0) problems.push_back("no ship of category " + c);
  // The two starter ships of a new game.
  for (int starter : {601, 100})
    if (!ids.count(starter)) problems.push_back("starter ship " + std::to_string(starter) + " is missing");
  // Something new to buy in every stretch of ten levels up to the cap.
  for (int from = 1; from <= 100; from += 10) {
    // lower_bound finds the first unlock level at or above the start of the stretch. With levels 9
    // and 23 and a start of 11 it finds 23, which is past 20, so levels 11 to 20 are reported as
    // empty.
    const auto it = unlockLevels.lower_bound(from);
    if (it == unlockLevels.end() || *it >= from + 10)
      problems.push_back("no ship unlocks between levels " + std::to_string(from) + " and " + std::to_string(from + 9));
  }
  // Problems are gathered and shown together, so one run lists everything that is wrong with the
  // table.
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Orders pick goods by id from fixed ranges, so here, unlike in other tables with unique ids, a
// gap inside a range is an error. The ranges are tested first, then each line by itself.
TEST_F(TablesTest, GoodsFillTheRangesOrdersAreDrawnFrom) {
  const DataTable goods = load("db_goods");
  std::vector<std::string> problems;
  CheckUniqueIds(goods, 1, problems);
  CheckCapacities(goods, 1, {{1, 128, "name"}, {2, 32, "type"}}, problems);
  // Maps an id to its line, since the goods need not stand in the order of their ids.
  std::map<int, size_t> line;
  for (size_t i = 1; i < goods.rows.size(); ++i) line[goods.num(i, 0)] = i;
  // count is a length, not a last id: {100, 8} covers 100 to 107. The numbers have to stay in step
  // with the ranges that the game draws from.
  const struct {
    int first, count;
    const char* type;
  } ranges[] = {{100, 8, "PEOPLE"}, {200, 10, "CONTAINER"}, {300, 12, "GRAIN"}, {400, 7, "LNG"}, {500, 10, "OIL"}};
  for (const auto& r : ranges) {
    for (int id = r.first; id < r.first + r.count; ++id) {
      if (!line.count(id)) {
        problems.push_back("goods " + std::to_string(id) + " is missing (orders draw it)");
        continue;
      }
      if (goods.cell(line[id], 2) != r.type)
        problems.push_back("goods " + std::to_string(id) + " has type " + goods.cell(line[id], 2) + ", not " + r.type);
    }
  }
  const std::set<std::string> types = {"PEOPLE", "CONTAINER", "GRAIN", "OIL", "LNG", "METAL"};
  for (size_t i = 1; i < goods.rows.size(); ++i) {
    const std::string where = "goods " + goods.cell(i, 0) + ": ";
    if (!types.count(goods.cell(i, 2))) problems.push_back(where + "unknown type " + goods.cell(i, 2));
    // A value in column 6 makes it star goods, which need a chance in column 4. Other goods need a
    // base fee in column 5 instead.
    if (goods.num(i, 6) > 0) {
      const int chance = goods.num(i, 4);
      if (chance < 1 || chance > 100) problems.push_back(where + "star goods need a chance of 1..100");
    } else if (goods.num(i, 5) <= 0) {
      problems.push_back(where + "no base fee");
    }
  }
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST_F(TablesTest, LevelTableCoversEveryLevel) {
  const DataTable levels = load("db_upgrade");
  std::vector<std::string> problems;
  CheckContiguousIds(levels, 1, problems);
  // 100 levels and one header line make 101 lines. The message subtracts the header again.
  if (levels.rows.size() != 101) problems.push_back("expected levels 1..100, found " + std::to_string(levels.rows.size() - 1));
  for (size_t i = 1; i < levels.rows.size(); ++i) {
    const int level = levels.num(i, 0);
    const std::string where = "level " + std::to_string(level) + ": ";
    // Level 100 is the last one, so it may leave the experience empty.
    if (level < 100 && levels.num(i, 1) <= 0) problems.push_back(where + "no experience to the next level");
    // Equal needs are allowed, only a drop is reported. A value of 0 is passed over here, which
    // leaves the last level free to have none.
    if (level > 1 && levels.num(i, 1) > 0 && levels.num(i, 1) < levels.num(i - 1, 1))
      problems.push_back(where + "needs less experience than the level before");
    if (levels.num(i, 4) <= 0) problems.push_back(where + "no world-map pick-up amount");
    // Ship upgrades read the row of the level they raise a slot to (up to 21).
    if (levels.num(i, 7) <= 0 || levels.num(i, 8) <= 0) problems.push_back(where + "no ship upgrade cost or minutes");
  }
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Item ids may have gaps, but certain ids are fixed: the gift box draws some, and the shop pages
// show others. They are checked one by one after the general checks.
TEST_F(TablesTest, ItemsTheGiftsAndShopNeed) {
  const DataTable items = load("db_items");
  std::vector<std::string> problems;
  CheckUniqueIds(items, 1, problems);
  CheckCapacities(items, 1, {{1, 128, "name"}, {3, 128, "type"}}, problems);
  std::set<int> ids;
  const std::set<std::string> types = {"crystal", "gold", "express"};
  for (size_t i = 1; i < items.rows.size(); ++i) {
    const std::string where = "item " + items.cell(i, 0) + ": ";
    ids.insert(items.num(i, 0));
    if (!types.count(items.cell(i, 3))) problems.push_back(where + "unknown type " + items.cell(i, 3));
    if (items.num(i, 6) <= 0) problems.push_back(where + "grants nothing (value 6)");
    // A value above 0 in column 4 puts the item in the shop, where column 8 must hold its star
    // price.
    if (items.num(i, 4) > 0 && items.num(i, 8) <= 0) problems.push_back(where + "sold in the shop without a star price");
  }
  for (int needed : {20, 200, 201})
    if (!ids.count(needed)) problems.push_back("item " + std::to_string(needed) + " is missing (the gift box draws it)");
  // The shop's gold page shows items 10..14 and its time page 20..22.
  std::map<int, size_t> line;
  for (size_t i = 1; i < items.rows.size(); ++i) line[items.num(i, 0)] = i;
  // Both ends belong to the page, unlike the first and count pairs of the goods test.
  const struct {
    int first, last;
    const char* type;
  } pages[] = {{10, 14, "gold"}, {20, 22, "express"}};
  for (const auto& page : pages)
    for (int id = page.first; id <= page.last; ++id) {
      if (!line.count(id)) problems.push_back("shop item " + std::to_string(id) + " is missing");
      else if (items.cell(line[id], 3) != page.type || items.num(line[id], 8) <= 0)
        problems.push_back("shop item " + std::to_string(id) + " must be " + page.type + " with a star price");
    }
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Checks each news against the ports in db_port and against its own region: a global one must
// leave its port slots empty, a regional one must fill at least one.
TEST_F(TablesTest, NewsNameExistingPorts) {
  const DataTable news = load("db_news");
  const std::set<int> ports = portIds();
  std::vector<std::string> problems;
  CheckUniqueIds(news, 1, problems);
  CheckCapacities(news, 1, {{1, 48, "kind"}, {2, 48, "region"}}, problems);
  int random = 0;
  for (size_t i = 1; i < news.rows.size(); ++i) {
    const std::string where = "news " + news.cell(i, 0) + ": ";
    // Adds 1 for each news of this kind. Only news of this kind are published at random, so the
    // total must not stay 0.
    random += news.cell(i, 1) == "뉴스";
    if (news.num(i, 15) <= 0) problems.push_back(where + "no duration (column 15, seconds)");
    // Columns 8 to 12 hold price changes in percent. The absolute value is tested, so both -100
    // and 100 are still accepted.
    for (size_t c : {8u, 9u, 10u, 11u, 12u})
      if (std::abs(news.num(i, c)) > 100) problems.push_back(where + "price change beyond 100 percent");
    int named = 0;
    // Columns 16 to 20 are the port slots. An empty slot reads as 0 and is passed over; it does
    // not count as a named port.
    for (size_t c = 16; c <= 20; ++c) {
      const int port = news.num(i, c);
      if (port == 0) continue;
      ++named;
      if (!ports.count(port)) problems.push_back(where + "port " + std::to_string(port) + " is not in db_port");
    }
    // Compared by the exact Korean word, so a region spelled differently is treated as regional
    // and has to name ports.
    const bool global = news.cell(i, 2) == "글로벌";
    if (global && named) problems.push_back(where + "a global news draws its port; its slots must be empty");
    if (!global && !named) problems.push_back(where + "a regional news must name its ports");
  }
  if (random == 0) problems.push_back("no news of the kind 뉴스: nothing is ever published");
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// A humor line may leave its port at 0, meaning no particular port. A start port has no such
// exception, so an empty cell there is reported as well.
TEST_F(TablesTest, HumorAndStartPortsNameExistingPorts) {
  const std::set<int> ports = portIds();
  std::vector<std::string> problems;
  const DataTable humor = load("db_humor");
  CheckUniqueIds(humor, 1, problems);
  for (size_t i = 1; i < humor.rows.size(); ++i)
    if (humor.num(i, 1) != 0 && !ports.count(humor.num(i, 1)))
      problems.push_back("humor " + humor.cell(i, 0) + ": port " + humor.cell(i, 1) + " is not in db_port");
  const DataTable start = load("db_startPort");
  // The first column is only quoted in the message, so the ids of this table are not checked.
  for (size_t i = 1; i < start.rows.size(); ++i)
    if (!ports.count(start.num(i, 1)))
      problems.push_back("start port " + start.cell(i, 1) + " (" + start.cell(i, 0) + ") is not in db_port");
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Works in two directions: each skill must belong to a known work and each work must have a skill,
// then each key the game looks up must be answered by a skill on a work where it counts.
TEST_F(TablesTest, SkillsCoverEveryKeyTheGameAsksFor) {
  const DataTable skills = load("db_skill");
  std::vector<std::string> problems;
  // Two header lines; ids run 1..n from the third line (the hire draw picks 1..count).
  CheckContiguousIds(skills, 2, problems);
  CheckCapacities(skills, 2, {{1, 128, "work"}, {2, 128, "category"}, {3, 128, "name"}}, problems);
  if (skills.highestField < 24) problems.push_back("db_skill needs values for levels 0..20 (columns 4..24)");
  const std::set<std::string> works = {"비서", "선장", "항해사", "기관사", "항구"};
  std::map<std::string, std::set<std::string>> byName, byCategory;  // key -> works
  for (size_t i = 2; i < skills.rows.size(); ++i) {
    const std::string where = "skill " + skills.cell(i, 0) + ": ";
    const std::string& work = skills.cell(i, 1);
    if (!works.count(work)) problems.push_back(where + "unknown work " + work);
    byCategory[skills.cell(i, 2)].insert(work);
    byName[skills.cell(i, 3)].insert(work);
    for (int level = 2; level <= 20; ++level)
      if (std::fabs(skills.real(i, 3 + level)) < std::fabs(skills.real(i, 2 + level)))
        problems.push_back(where + "weaker at level " + std::to_string(level) + " than at the level before");
    if (skills.real(i, 5) == 0) problems.push_back(where + "no effect at level 1");
  }
  // The search starts at the third line, past both header lines. Column 1 holds the work.
  for (const auto& w : works)
    if (std::none_of(skills.rows.begin() + 2, skills.rows.end(), [&](const Row& r) { return r[1] == w; }))
      problems.push_back("no skill for the work " + w + " (hiring for it would never finish)");
  // The keys other parts of the game ask for, with the works whose skills count there.
  const struct {
    const char* key;
    // Tells which column the key is looked up in: the category in column 2 when true, the name in
    // column 3 when false.
    bool byCategory;
    // Works whose skills count for the key. An empty set means that a skill on any work will do.
    std::set<std::string> works;
  } asked[] = {
      {"주문 속도", false, {"항구"}},   {"주문량", false, {"항구"}},     {"주문 단가", false, {"항구"}},
      {"경험치", false, {}},            {"배 가격", false, {}},          {"정보수집", false, {}},
      {"항해 거리", true, {"선장", "항해사", "기관사"}}, {"항해 속도", true, {"선장", "항해사", "기관사"}},
      {"가격", true, {"선장", "항해사", "기관사"}},      {"수리비", true, {"선장", "항해사", "기관사"}},
      {"행운", true, {"비서", "선장", "항해사", "기관사"}}, {"수익률", true, {"비서"}},
      {"능력 향상", true, {"비서", "선장"}},
  };
  for (const auto& a : asked) {
    // Both tables map a key to the works that have a skill for it, so the rest of the check is the
    // same for names and categories.
    const auto& table = a.byCategory ? byCategory : byName;
    const auto it = table.find(a.key);
    if (it == table.end()) {
      problems.push_back(std::string("no skill answers the key ") + a.key);
      continue;
    }
    if (a.works.empty()) continue;
    // One skill on a listed work is enough, and skills of the same key on other works do no harm.
    // For 수익률, the category must contain at least one skill of the work 비서.
    if (std::none_of(it->second.begin(), it->second.end(), [&](const std::string& w) { return a.works.count(w) > 0; }))
      problems.push_back(std::string("the key ") + a.key + " is only on works where the game does not read it");
  }
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Costumes need ids 1, 2, 3 and so on without a gap, and each id also forms the names of two
// picture files.
TEST_F(TablesTest, CostumesRunWithoutGapsAndHavePictures) {
  const DataTable costumes = load("db_costume");
  std::vector<std::string> problems;
  CheckContiguousIds(costumes, 1, problems);
  // The default employee name is copied into the employee's 128-byte name.
  CheckCapacities(costumes, 1,
                  {{1, 512, "name"}, {2, 128, "employee name"}, {3, 24, "text 3"}, {4, 128, "text 4"},
                   {5, 128, "text 5"}, {6, 128, "unlock type"}, {7, 128, "unlock value"}, {8, 128, "text 8"}},
                  problems);
  int openAtStart = 0;
  for (size_t i = 1; i < costumes.rows.size(); ++i) {
    // Kept as text because it becomes part of the picture names. An id written as 01 would pass
    // the number check as 1 but look for style_01.png.
    const std::string id = costumes.cell(i, 0);
    const std::string where = "costume " + id + ": ";
    const int unlock = costumes.num(i, 7);
    if (costumes.cell(i, 6) != "레벨") problems.push_back(where + "unlock type is not 레벨");
    if (unlock < 1 || unlock > 100) problems.push_back(where + "unlock level outside 1..100");
    // Counts the costumes open from the first level. An empty unlock level reads as 0 and is
    // counted here too, but it has already been reported by the range check above.
    openAtStart += unlock <= 1;
    // Both values are required, unlike the ship prices, where one of two is enough.
    if (costumes.num(i, 9) <= 0 || costumes.num(i, 11) <= 0) problems.push_back(where + "no salary or star price");
    if (costumes.cell(i, 2).empty()) problems.push_back(where + "no employee name");
    // The folder names have to be spelled exactly as the folders in the assets are, unusual
    // spelling included. Changing them here alone would report each picture as missing.
    for (const std::string& pic : {"textures/secrytary/style_" + id + ".png", "textures/secretray_card/card_style_" + id + ".png"})
      if (!assetExists(pic)) problems.push_back(where + pic + " is missing");
  }
  if (openAtStart == 0) problems.push_back("no costume is open at level 1: the first hire could never be drawn");
  // Like the other table tests, fails once at the end with the whole list, one problem a line.
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

}  // namespace
