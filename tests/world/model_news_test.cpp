/*
 * Checks the in-game news from catalogue to active list: loading rows, activating and expiring
 * news, finding them by port, cycling them in the news bar and saving them, with a small humor
 * table tested alongside. The fixture loads six news rows and collects toast texts, so an
 * activation can be followed through the list, `rm.newsID` and the toast. UpdateMyNewsSec drops
 * expired news and runs the countdown to the next one, against a clock that tests set by hand.
 * Tables must be written and loaded before news is activated, because activation reads them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "tests/world/model_ports.h"
#include "world/humor.h"
#include "world/news.h"
#include "world/news_view.h"
#include "world/sail_path.h"
#include "world/skill_hooks.h"

namespace {

std::vector<std::string> NewsRow(int id, const std::string& kind, const std::string& region, int minutes,
                                 int seconds, std::vector<int> ports) {
  std::vector<std::string> row = {std::to_string(id), kind, region, "tag", "", "", "", std::to_string(minutes),
                                  "11", "12", "13", "14", "15", "16", "17", std::to_string(seconds)};
  // Pads the ports with zeros to the five columns the table has; a sixth would be cut.
  ports.resize(5);
  for (int p : ports) row.push_back(std::to_string(p));
  return row;
}

// Four regional news, one global one and one advertisement give each selection rule something to
// accept and something to leave out. The blank last row must not become an entry.
class NewsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    WriteAsset("data/db_news.tsv",
               Table({{"id"},
                      NewsRow(1, "뉴스", "eu", 40, 2400, {3, 0, 4}),
                      NewsRow(2, "뉴스", "asia", 10, 0, {4, 4}),
                      NewsRow(3, "뉴스", "글로벌", 20, 1200, {}),
                      NewsRow(4, "광고", "eu", 1, 60, {5}),
                      NewsRow(5, "뉴스", "eu", 1, 60, {3}),
                      NewsRow(6, "뉴스", "eu", 1, 60, {}),
                      {""}}));
    LoadNewsData();
    SetNewsToastView([this](const char* text) { toasts.push_back(text); });
  }
  void SetInfoSkill(float value) {
    StaffHooks staff;
    staff.skillTotal = [value](const char* key) { return std::string(key) == "정보수집" ? value : 0.0f; };
    SetStaffHooks(staff);
  }
  std::vector<std::string> toasts;
};

TEST_F(NewsTest, CatalogueColumns) {
  ASSERT_EQ(__newsList.size(), 6u);
  const _NEWSMANAGER* n = GetNewsData(1);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->kind, "뉴스");
  EXPECT_STREQ(n->title, "newsTitle1");
  EXPECT_STREQ(n->body, "newsBody1");
  EXPECT_EQ(n->duration, 2400);
  EXPECT_EQ(GetNewsData(2)->duration, 600);  // no seconds column: minutes x 60
  // The fourth and fifth table columns, 14 and 15, land swapped in priceBonus, and the sixth entry
  // has no column, so it stays 0.
  const int bonus[6] = {11, 12, 13, 15, 14, 0};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(n->priceBonus[c], bonus[c]) << c;
  EXPECT_EQ(n->num13, 16);
  EXPECT_EQ(n->num14, 17);
  EXPECT_EQ(n->ports[2], 4);
  EXPECT_EQ(n->startTime, 0);
  EXPECT_EQ(GetNewsDataCount("뉴스"), 5);
  // The index counts within one kind: the news rows are 1, 2, 3, 5 and 6, so index 3 is id 5 and
  // the advertisement 4 is passed over.
  EXPECT_EQ(GetNewsDataByIndex("뉴스", 3)->id, 5);
  EXPECT_EQ(GetNewsDataByIndex("뉴스", 5), nullptr);
  // The row holds 3, 0 and 4, and a 0 is an empty cell.
  EXPECT_EQ(GetNewsPortCount(1), 2);
  EXPECT_EQ(GetNewsData(99), nullptr);
}

TEST_F(NewsTest, ActivatingANews) {
  SetNow(1000000);
  EXPECT_TRUE(AddMyNews(1));
  // A news already active and an unknown id are both refused, with no further entry or toast.
  EXPECT_FALSE(AddMyNews(1));
  EXPECT_FALSE(AddMyNews(99));
  EXPECT_EQ(GetMyNewsTotal(), 1);
  EXPECT_EQ(GetMyNews(1)->startTime, 1000000);
  EXPECT_EQ(rm.newsID, 1u);
  EXPECT_EQ(rm.isNewNews, 1);
  EXPECT_EQ(toasts, std::vector<std::string>{"newsTitle1"});
}

TEST_F(NewsTest, GlobalNewsNamesAPortWithSailPaths) {
  std::vector<PortRow> rows;
  for (int id = 1; id <= 5; ++id) {
    PortRow p;
    p.id = id;
    p.name = "Port " + std::to_string(id);
    rows.push_back(p);
  }
  WriteAsset("data/db_port.tsv", PortTable(rows));
  LoadPortData();
  WriteAsset("data/LocalText.tsv",
             Table({{"key", "ko", "en"}, {"newsTitle3", "", "Boom at %s, %d%% up"}, {"Port 4", "", "Lisbon"}}));
  ResetLocalText();
  // Port 4 is the one given a sail path, which makes the otherwise open choice of port
  // predictable.
  PushSailPath(4, 1, {1, 1});
  EXPECT_TRUE(AddMyNews(3));
  EXPECT_EQ(GetMyNews(3)->ports[0], 4);
  ASSERT_EQ(toasts.size(), 1u);
  // %s takes the translated port name, %d stays as text, and %% becomes a single percent sign.
  EXPECT_EQ(toasts[0], "Boom at Lisbon, %d% up");  // only the port is filled in
}

TEST_F(NewsTest, GlobalNewsWithoutAnyPathStillActivates) {
  std::vector<PortRow> rows(3);
  for (int i = 0; i < 3; ++i) rows[i].id = i + 1;
  WriteAsset("data/db_port.tsv", PortTable(rows));
  LoadPortData();
  EXPECT_TRUE(AddMyNews(3));
  // With no port to choose, the cell stays 0 and the title is shown as it is.
  EXPECT_EQ(GetMyNews(3)->ports[0], 0);
  EXPECT_EQ(toasts, std::vector<std::string>{"newsTitle3"});
}

TEST_F(NewsTest, ClockLimitsAndCountdowns) {
  // The limit is 4 plus a quarter of the skill, so 20 gives 9 and -8 gives 2. The countdown drops
  // by the skill's percentage, with that share cut to a whole number first: 239 at 20 loses 47 and
  // gives 192. It never goes below 60, which is why skill 80 gives 60 instead of 36.
  struct Case {
    float skill;
    int limit, low, high;
  } cases[] = {{0, 4, 180, 239}, {20, 9, 144, 192}, {80, 24, 60, 60}, {100, 29, 60, 60}, {-8, 2, 194, 258}};
  for (const auto& c : cases) {
    const int skill = static_cast<int>(c.skill);
    EXPECT_EQ(NewsActiveLimit(skill), c.limit) << c.skill;
    EXPECT_EQ(NewsCountdownFor(180, skill), c.low) << c.skill;
    EXPECT_EQ(NewsCountdownFor(239, skill), c.high) << c.skill;
  }
}

TEST_F(NewsTest, ClockPublishesWhileThereIsRoom) {
  SetNow(2000000);
  UpdateMyNewsSec();  // a new game: countdown 0, the first news comes at once
  EXPECT_EQ(GetMyNewsTotal(), 1);
  EXPECT_GE(rm.newsSec, 180);
  EXPECT_LE(rm.newsSec, 239);
  // A countdown of 1 is used up by the next call, which then tries to publish.
  rm.newsSec = 1;
  UpdateMyNewsSec();
  // The news drawn may already be active and then adds nothing, so the total need not grow. The
  // loop below repeats for the same reason, and the clock stands still so that none expires
  // meanwhile.
  EXPECT_GE(GetMyNewsTotal(), 1);
  // Fill up to the limit of 4, then the countdown stays spent.
  for (int i = 0; i < 200 && GetMyNewsTotal() < 4; ++i) {
    rm.newsSec = 1;
    UpdateMyNewsSec();
  }
  EXPECT_EQ(GetMyNewsTotal(), 4);
  rm.newsSec = 1;
  UpdateMyNewsSec();
  EXPECT_EQ(GetMyNewsTotal(), 4);
  EXPECT_LE(rm.newsSec, 0);
  std::set<int> kinds;
  for (int i = 0; i < GetMyNewsTotal(); ++i) EXPECT_STREQ(GetMyNewsByIndex(i)->kind, "뉴스");
}

TEST_F(NewsTest, NewsExpire) {
  SetNow(3000000);
  AddMyNews(1);  // 2400 s
  AddMyNews(5);  // 60 s
  // Long enough that no new news is published while the test steps the clock.
  rm.newsSec = 1000;
  SetNow(3000059);
  UpdateMyNewsSec();
  EXPECT_EQ(GetMyNewsTotal(), 2);
  // News 5 started at 3000000 and lasts 60 seconds: it is still there after 59 and gone at exactly
  // 60.
  SetNow(3000060);
  UpdateMyNewsSec();
  EXPECT_EQ(GetMyNewsTotal(), 1);
  EXPECT_EQ(GetMyNewsByIndex(0)->id, 1);
  SetNow(3002400);
  UpdateMyNewsSec();
  EXPECT_EQ(GetMyNewsTotal(), 0);
}

TEST_F(NewsTest, PortQueriesAndBrowsing) {
  std::vector<PortRow> rows(4);
  for (int i = 0; i < 4; ++i) rows[i].id = i + 2;
  WriteAsset("data/db_port.tsv", PortTable(rows));
  LoadPortData();
  AddMyNews(2);  // ports 4, 4
  AddMyNews(1);  // ports 3, 0, 4
  AddMyNews(6);  // none
  // News 2 names port 4 in two cells and counts twice, news 1 once, making 3. Asking for port 0
  // finds nothing, although empty cells hold 0.
  EXPECT_EQ(GetMyNewsInPortCount(4), 3);
  EXPECT_EQ(GetMyNewsInPortCount(0), 0);
  EXPECT_EQ(GetMyNewsInPort(4, 0)->id, 2);
  EXPECT_EQ(GetMyNewsInPort(4, 1)->id, 2);
  EXPECT_EQ(GetMyNewsInPort(4, 2)->id, 1);
  EXPECT_EQ(GetMyNewsInPort(4, 3), nullptr);
  EXPECT_EQ(GetMyNewsInPort(3, 0)->id, 1);
  EXPECT_EQ(GetMyNewsInPort(9, 0), nullptr);
  EXPECT_EQ(GetMyNewsPortCount(1), 2);
  // The active list is 2, 1, 6 in order of activation. Browsing wraps at both ends, so after 6
  // comes 2 and before 2 comes 6.
  EXPECT_EQ(GetMyNewsNext(6)->id, 2);
  EXPECT_EQ(GetMyNewsPrev(2)->id, 6);
  EXPECT_EQ(GetMyNewsNext(2)->id, 1);
  EXPECT_EQ(GetMyNewsIndex(6), 2);
  EXPECT_EQ(GetMyNewsIndex(5), -1);
  EXPECT_EQ(GetMyNewsByIndex("뉴스", 1)->id, 1);
  RemoveMyNews(1);
  EXPECT_EQ(GetMyNewsTotal(), 2);
  RemoveMyNews(2);
  EXPECT_EQ(GetMyNewsNext(6)->id, 6);  // one news: itself
  RemoveMyNews(6);
  EXPECT_EQ(GetMyNewsNext(6), nullptr);
}

TEST_F(NewsTest, NewsBarCyclesTheCurrentNews) {
  EXPECT_EQ(ChangeNewsBarNews(), nullptr);
  AddMyNews(1);
  AddMyNews(2);
  EXPECT_EQ(rm.newsID, 2u);
  // News 2, the latest added, is current and last in the list, so the bar wraps to 1 and then
  // returns to 2, updating newsID as it goes.
  EXPECT_EQ(ChangeNewsBarNews()->id, 1);
  EXPECT_EQ(ChangeNewsBarNews()->id, 2);
  EXPECT_EQ(rm.newsID, 2u);
}

TEST_F(NewsTest, NewsFileRoundTripAndRepairs) {
  SetNow(4000000);
  AddMyNews(1);
  AddMyNews(2);
  __myNewsList[1].startTime = 0;
  ASSERT_TRUE(SaveMyNews());
  // A count of 4 bytes, then a 4-byte length and 2720 bytes per news, 5452 in total. That leaves
  // no room for newsID, so loading has to set it again, here to the last news.
  EXPECT_EQ(M_GetFileSize(kMyNewsFile), 4 + 2 * (4 + 2720));
  InitMyNews();
  rm.newsID = 0;
  SetNow(4000500);
  ASSERT_TRUE(LoadMyNews());
  ASSERT_EQ(GetMyNewsTotal(), 2);
  EXPECT_EQ(GetMyNews(1)->startTime, 4000000);
  EXPECT_EQ(GetMyNews(2)->startTime, 4000500);  // a start of 0 becomes now
  EXPECT_EQ(rm.newsID, 2u);

  // A long block is cut, a repeated news is read once, texts end inside their fields.
  std::vector<uint8_t> bytes = WriteMyNewsBytes();
  std::vector<uint8_t> damaged = {3, 0, 0, 0};
  // Appends a length and a copy of the first saved news, which starts after the count and its own
  // length. The 48 bytes behind the id are overwritten so that `kind` has no terminator, and the
  // block is then cut or padded to the given length.
  auto append = [&](int length, uint8_t fillText) {
    for (int i = 0; i < 4; ++i) damaged.push_back(static_cast<uint8_t>(length >> (8 * i)));
    std::vector<uint8_t> block(bytes.begin() + 8, bytes.begin() + 8 + 2720);
    std::memset(block.data() + 4, fillText, 48);
    block.resize(length, 0xEE);
    damaged.insert(damaged.end(), block.begin(), block.end());
  };
  append(2800, 'k');
  append(2720, 'k');
  append(40, 'k');
  EXPECT_TRUE(ReadMyNewsBytes(damaged.data(), damaged.size()));
  // The 80 surplus bytes of the first block are skipped, and the other two blocks repeat its id,
  // so one news remains.
  ASSERT_EQ(GetMyNewsTotal(), 1);
  // The last byte of the 48-byte field is made the terminator.
  EXPECT_EQ(std::strlen(GetMyNewsByIndex(0)->kind), 47u);
  // Each case must be refused before reading past the data; the third declares a block of 0x2710,
  // or 10000, bytes and supplies one.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"negative count", {0xff, 0xff, 0xff, 0xff}},
               {"count above the data", {9, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}},
               {"block beyond the data", {1, 0, 0, 0, 0x10, 0x27, 0, 0, 1}},
               {"empty", {}}};
  for (const auto& c : cases) EXPECT_FALSE(ReadMyNewsBytes(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST_F(NewsTest, HumorTable) {
  WriteAsset("data/db_humor.tsv",
             Table({{"id", "port", "gold", "seconds", "picture", "text"}, {"1", "0", "30", "20", "a.png", "humor1"},
                    {"2", "4", "20", "25", "b.png", "humor2"}}));
  LoadHumorData();
  EXPECT_EQ(GetHumorDataCount(), 2);
  // `values` holds the port, gold and seconds columns in that order.
  EXPECT_EQ(GetHumorData(2)->values[0], 4);
  EXPECT_EQ(GetHumorData(2)->values[2], 25);
  EXPECT_EQ(GetHumorData(2)->text, "humor2");
  EXPECT_EQ(GetHumorDataByIndex(0)->picture, "a.png");
  EXPECT_EQ(GetHumorDataByIndex(2), nullptr);
  int removed = 0;
  HumorView view;
  view.hitTest = [](engine::Node*, float x, float) { return x < 10; };
  view.remove = [&](engine::Node*) { ++removed; };
  SetHumorView(view);
  EXPECT_FALSE(TouchHumor(1, 1));  // no humor object
  // Another address that must not be dereferenced. A touch that misses keeps the node, while a hit
  // calls `remove` once and clears it.
  SetHumorNode(reinterpret_cast<engine::Node*>(0x3000));
  EXPECT_FALSE(TouchHumor(50, 1));
  EXPECT_TRUE(TouchHumor(1, 1));
  EXPECT_EQ(GetHumorNode(), nullptr);
  EXPECT_EQ(removed, 1);
}

TEST_F(NewsTest, RealNewsTableLoads) {
  if (!UseRealAssets("data/db_news.tsv")) GTEST_SKIP() << "no news table in the assets";
  LoadNewsData();
  EXPECT_GT(GetNewsDataCount("뉴스"), 0);
  // News expires once its duration has passed, so a duration of 0 would end it at the next clock
  // update.
  for (const auto& n : __newsList) EXPECT_GT(n.duration, 0) << n.id;
}

}  // namespace
