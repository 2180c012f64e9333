#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "staff/staff_view.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/skill_hooks.h"
#include "world/world_hooks.h"

namespace {

std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

class StaffTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    LoadFixtureWorld();
    m = clEmployeeManager::share();
    m->removeEmployeeAll();
    m->employees.reserve(64);  // the tests hold pointers from AddStaff across later hires
    m->maxSlot = 50;
    SetStaffView({[this](const std::string& title, const std::string& text) { popups.push_back(title + "|" + text); }});
  }
  clEmployeeManager* m = nullptr;
  std::vector<std::string> popups;
};

TEST_F(StaffTest, HireAndSkillUpgradePrices) {
  struct Case {
    int n, gold, stars;
  } cases[] = {{0, 1000, 5}, {1, 1500, 5}, {9, 5500, 9}, {10, 7000, 11}, {11, 7500, 11}, {20, 13000, 17}};
  for (const auto& c : cases) {
    EXPECT_EQ(HireCostFor(c.n), c.gold) << c.n;
    EXPECT_EQ(HireStarFor(c.n), c.stars) << c.n;
  }
  // The level-up offer with ten hired shows its candidate too: n = 11.
  for (int i = 0; i < 11; ++i) m->addEmployee(m->makeRandData());
  EXPECT_EQ(m->getHireCost() * 25 / 100, 1875);
  struct Skill {
    int level, cost;
  } skills[] = {{1, 250}, {4, 1000}, {5, 1500}, {10, 3000}, {19, 5500}, {0, 250}};
  for (const auto& s : skills) EXPECT_EQ(SkillUpgradeCostFor(s.level), s.cost) << s.level;
  m->maxSlot = 11;
  EXPECT_FALSE(m->canHire());
}

TEST_F(StaffTest, CandidatesFromTheTables) {
  rm.level = 1;
  for (int i = 0; i < 50; ++i) {
    const _EMPLOYEE e = m->makeRandData();
    EXPECT_GE(e.uniqID, 1000);
    EXPECT_LT(e.uniqID, 10000000);
    EXPECT_TRUE(e.modelType == 1 || e.modelType == 2) << e.modelType;  // the others unlock later
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.workType, kWorkIdle);
    EXPECT_EQ(e.salary, e.modelType == 1 ? 210 : 220);
    EXPECT_STREQ(e.name, e.modelType == 1 ? "Mina" : "Leo");
    EXPECT_GT(e.skill[0].skillID, 0);
    EXPECT_EQ(e.skill[1].skillID, 0);
  }
  for (int work = kWorkSecretary; work <= kWorkPort; ++work) {
    const _EMPLOYEE e = m->makeData(work, 4);  // a chosen costume is taken as it is
    EXPECT_EQ(e.modelType, 4);
    EXPECT_EQ(e.workType, work);
    EXPECT_EQ(e.skill[0].workType, work);
    EXPECT_FLOAT_EQ(e.skill[0].value, GetSkillValue(*GetSkillData(e.skill[0].skillID), 1));
  }
  // Eight slots at most.
  _EMPLOYEE e = m->makeData(kWorkCaptain, 0);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(m->addRandSkillData(&e), 1);
  EXPECT_EQ(m->addRandSkillData(&e), 0);
  EXPECT_EQ(m->addSkillData(&e, kWorkCaptain), 0);
}

TEST_F(StaffTest, DrawsFinishOnTablesThatCannotSatisfyThem) {
  // No engineer skill at all, no costume unlocked at the level, an empty costume table.
  std::erase_if(__skillList, [](const _SKILLDB& r) { return GetSkillWorkType(r.work) == kWorkEngineer; });
  _EMPLOYEE e = m->makeData(kWorkEngineer, 0);
  EXPECT_EQ(e.skill[0].skillID, 0);
  rm.level = 0;
  for (auto& c : m->costumes) std::snprintf(c.unlockValue, sizeof c.unlockValue, "%s", "50");
  m->costumes[2].unlockValue[0] = '7';
  m->costumes[2].unlockValue[1] = 0;
  e = m->makeRandData();
  EXPECT_EQ(e.modelType, 3);  // the lowest unlock value
  m->costumes.clear();
  e = m->makeRandData();
  EXPECT_EQ(e.modelType, 0);
  EXPECT_STREQ(e.name, "no name");
  EXPECT_EQ(e.salary, 200);
  __skillList.clear();
  e = m->makeData(kWorkCaptain, 0);
  EXPECT_EQ(e.skill[0].skillID, 0);
}

TEST_F(StaffTest, SkillUpgradeLimits) {
  _EMPLOYEE* e = AddStaff(kWorkCaptain, 1, {5}, 5, 5);
  EXPECT_EQ(m->upgradeSkill(e, 0), -2);  // not beyond the employee's level
  e->level = 6;
  EXPECT_EQ(m->upgradeSkill(e, 0), 0);
  EXPECT_EQ(e->skill[0].level, 6);
  EXPECT_FLOAT_EQ(e->skill[0].value, 60);
  e->skill[0].level = 20;
  e->level = 20;
  EXPECT_EQ(m->upgradeSkill(e, 0), -1);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "최고 레벨|더 이상 능력을 향상할 수 없습니다.");
  e->skill[0].level = 3;
  e->skill[0].skillID = 999;
  EXPECT_EQ(m->upgradeSkill(e, 0), -3);
  EXPECT_EQ(e->skill[0].level, 3);
}

TEST_F(StaffTest, SkillTotals) {
  const int ship = 77;
  _EMPLOYEE* secretary = AddStaff(kWorkSecretary, 1, {1, 2, 4}, 3);   // 수익률 3, 능력 향상 3, 배 가격 6
  AddStaff(kWorkSecretary, 2, {1}, 2);                                 // 수익률 2
  AddStaff(kWorkCaptain, ship, {5, 7, 9}, 2);                          // 항해 속도 20, 능력 향상 10; 거리 is an officer's
  AddStaff(kWorkOfficer, ship, {9, 10}, 1);                            // 항해 거리 10, 항해 속도 10
  AddStaff(kWorkEngineer, ship, {11}, 1);                              // 수리비 -10
  AddStaff(kWorkIdle, 0, {1, 4}, 9);                                   // idle: nothing anywhere
  AddStaff(kWorkPort, 3, {12}, 2);                                     // 주문 단가 20
  (void)secretary;
  // 1..4: by name or category, per employee, over all, over a work type.
  EXPECT_FLOAT_EQ(m->getSkillTotalArg("배 가격"), 6);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkSecretary, "수익률"), 5);
  EXPECT_FLOAT_EQ(m->getSkillTotalArg(kWorkSecretary, "회계 관리"), 5);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg("항해 속도"), 30);
  EXPECT_FLOAT_EQ(m->getSkillTotalArg(m->getByWork(kWorkPort, 3), "주문 단가"), 20);
  // 5: the captain's own total, never its own coaching; the officer gets the captain's and
  // the main secretary's coaching; the engineer's cost cut stays a cut.
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkCaptain, ship, "항해 속도"), 20);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkOfficer, ship, "항해 속도"), 10 + 10 + 3);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkOfficer, ship, "항해 거리"), 10 + 10 + 3);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkEngineer, ship, "항해 속도"), 0);  // no own skill: no coaching
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkEngineer, ship, "수리비"), -10);
  EXPECT_FLOAT_EQ(m->getSkillCategoryTotalArg(kWorkCaptain, 78, "항해 속도"), 0);  // another ship
  EXPECT_FLOAT_EQ(m->getSkillTotalArg(kWorkPort, 3, "주문 단가"), 23);
  // Moving the idle one to work adds its skills at once.
  _EMPLOYEE* idle = m->getByWork(kWorkIdle, 0);
  rm.level = 15;
  ASSERT_TRUE(m->setWork(idle->uniqID, kWorkSecretary, 3));
  EXPECT_FLOAT_EQ(m->getSkillTotalArg("배 가격"), 6 + 18);
}

TEST_F(StaffTest, CountsAndWork) {
  rm.level = 15;  // three secretary slots
  EXPECT_EQ(m->getSecretarySlot(), 3);
  _EMPLOYEE* a = AddStaff(kWorkSecretary, 1, {1});
  _EMPLOYEE* b = AddStaff(kWorkIdle, 0, {5});
  AddStaff(kWorkCaptain, 9, {5});
  const int ida = a->uniqID;
  const int idb = b->uniqID;
  m->employees[1].workType = kWorkIdleQuery;  // a stored 6 reads as idle
  EXPECT_EQ(m->getCount(kWorkIdleQuery), 1);
  EXPECT_EQ(m->employees[1].workType, kWorkIdle);
  EXPECT_EQ(m->getCount(kWorkIdle), 3);
  EXPECT_EQ(m->getCountBySkill(kWorkIdleQuery, kWorkCaptain), 1);
  EXPECT_EQ(m->getCountBySkill(kWorkIdle, kWorkCaptain), 3);
  EXPECT_EQ(m->getBySkill(kWorkCaptain, kWorkCaptain, 0)->workID, 9);
  EXPECT_EQ(m->getIdleCount(kWorkCaptain), 1);
  EXPECT_EQ(m->getByIndex(kWorkIdleQuery, 0)->uniqID, idb);
  EXPECT_EQ(m->getByIndex(3), nullptr);
  EXPECT_EQ(m->getByIndex(-1), nullptr);
  EXPECT_EQ(m->getByWork(kWorkCaptain, 0)->workID, 9);

  // The last secretary stays; a slot that is not open is refused; the holder of a work gives way.
  EXPECT_FALSE(m->setWork(ida, kWorkIdle, 0));
  EXPECT_FALSE(m->setWork(idb, kWorkSecretary, 4));
  EXPECT_TRUE(m->setWork(idb, kWorkCaptain, 9));
  EXPECT_EQ(m->getByWork(kWorkCaptain, 9)->uniqID, idb);
  EXPECT_EQ(m->getCount(kWorkIdleQuery), 1);
  EXPECT_TRUE(m->setWork(m->getByWork(kWorkIdle, 0)->uniqID, kWorkSecretary, 2));
  EXPECT_TRUE(m->setWork(ida, kWorkIdle, 0));
  EXPECT_FALSE(m->setWork(4242, kWorkIdle, 0));
  m->releaseWork(kWorkCaptain, 9);
  EXPECT_EQ(m->getByWork(kWorkCaptain, 0), nullptr);
  m->removeEmployee(idb);
  EXPECT_EQ(m->get(idb), nullptr);
  EXPECT_EQ(m->getCountAll(), 2);
}

TEST_F(StaffTest, SalariesOverSeveralDays) {
  std::vector<int> saves;
  GetModelHooks().save = [&](bool upload) { saves.push_back(upload ? 1 : 0); };
  AddStaff(kWorkSecretary, 1, {1}, 1, 1);
  AddStaff(kWorkCaptain, 5, {5}, 1, 20);
  EXPECT_EQ(SalaryFor(1), 200);
  EXPECT_EQ(SalaryFor(20), 1340);
  const int32_t t0 = 1'600'000'000;
  SetNow(t0);
  SetGold(2000);
  m->updateSec();
  EXPECT_EQ(m->nextSalaryTime, t0 + 86400);  // the first call only schedules
  EXPECT_EQ(GetGold(), 2000);
  SetNow(t0 + 86399);
  m->updateSec();
  EXPECT_EQ(GetGold(), 2000);
  // Three days closed: one payment, and the next payday one day later.
  SetNow(t0 + 3 * 86400 + 5);
  m->updateSec();
  EXPECT_EQ(GetGold(), 2000 - 1540);
  EXPECT_EQ(m->getSalaryAll(), 1540);
  EXPECT_EQ(m->nextSalaryTime, t0 + 4 * 86400 + 5);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "급여 지급 완료|급여가 모두 지급되었습니다. 직원들이 모두 의욕이 넘치고 있습니다.");
  EXPECT_EQ(saves, std::vector<int>{0});
  SetNow(t0 + 4 * 86400 + 5);
  m->updateSec();
  EXPECT_EQ(GetGold(), 2000 - 2 * 1540);  // gold may go below zero, and the text says so
  EXPECT_EQ(popups.back(), "급여 지급 완료|급여가 모두 지급되었습니다. 하지만, 자금이 바닥을 드러냈습니다.");
  // A clock set back far behind the payday counts the day from the new now.
  SetNow(t0);
  m->updateSec();
  EXPECT_EQ(m->nextSalaryTime, t0 + 86400);
  EXPECT_EQ(m->getSalary(kWorkCaptain), 1340);
}

TEST_F(StaffTest, ExperienceAndLevels) {
  ASSERT_EQ(GetNextExp(3), 3000);
  _EMPLOYEE* a = AddStaff(kWorkCaptain, 5, {5}, 1, 3);
  _EMPLOYEE* b = AddStaff(kWorkCaptain, 6, {5}, 1, 20);
  _EMPLOYEE* c = AddStaff(kWorkIdle, 0, {5}, 1, 1);
  a->exp = 2999;
  m->addExp(50000, kWorkCaptain, 5);
  EXPECT_EQ(a->level, 4);
  EXPECT_EQ(a->exp, 0);  // the excess is dropped: one level per call
  EXPECT_EQ(b->exp, 0);  // another ship
  m->addExp(100, kWorkCaptain, 0);  // 0: every captain
  EXPECT_EQ(a->exp, 100);
  EXPECT_EQ(b->exp, 0);  // level 20 is final
  EXPECT_EQ(b->level, 20);
  m->addExpAll(10);
  EXPECT_EQ(a->exp, 110);
  EXPECT_EQ(c->exp, 0);  // idle staff gain nothing
}

TEST_F(StaffTest, CostumesAndSecretarySlots) {
  rm.level = 5;
  EXPECT_TRUE(m->isNewCostume());
  EXPECT_EQ(m->getNewCostume(0)->id, 3);
  EXPECT_EQ(m->getNewCostume(1), nullptr);
  AddStaff(kWorkSecretary, 1, {1})->modelType = 3;
  EXPECT_FALSE(m->isNewCostume());  // someone wears it already
  EXPECT_TRUE(m->isCostumeLocked(*m->getCostumeData(4)));
  EXPECT_FALSE(m->isCostumeLocked(*m->getCostumeData(3)));
  EXPECT_STREQ(m->getModelName(2), "sailor");
  EXPECT_STREQ(m->getModelName(99), "no name");
  EXPECT_EQ(m->getCostumeDataByIndex(4), nullptr);
  struct Slot {
    int level, slots;
  } slots[] = {{0, 1}, {4, 1}, {5, 2}, {15, 3}, {30, 4}, {49, 4}, {50, 5}, {100, 5}};
  for (const auto& s : slots) {
    rm.level = s.level;
    EXPECT_EQ(m->getSecretarySlot(), s.slots) << s.level;
  }
}

TEST_F(StaffTest, RecordFileRoundTripAndDamage) {
  rm.level = 7;
  AddStaff(kWorkSecretary, 1, {1, 2}, 2)->modelType = 2;
  AddStaff(kWorkCaptain, 44, {5}, 1);
  m->maxSlot = 9;
  m->nextSalaryTime = 123456;
  m->newBadge = true;
  const std::vector<_EMPLOYEE> saved = m->employees;
  ASSERT_TRUE(m->save());
  m->removeEmployeeAll();
  m->load();
  ASSERT_EQ(m->getCountAll(), 2);
  EXPECT_EQ(std::memcmp(&saved[0], &m->employees[0], kEmployeeRecordSize), 0);
  EXPECT_EQ(m->maxSlot, 9);
  EXPECT_EQ(m->nextSalaryTime, 123456);
  EXPECT_TRUE(m->newBadge);
  EXPECT_EQ(playRec, 2);

  std::vector<uint8_t> body = m->writeBytes();
  ASSERT_EQ(body.size(), 20u + 2u * 2368u);
  EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4), Ints({12}));
  // A longer header: its first twelve bytes count. A record of another length is stepped over.
  std::vector<uint8_t> odd = Ints({16, 3, 99, 0, 7});
  odd.insert(odd.end(), body.begin() + 16, body.begin() + 20);  // count 2
  odd.insert(odd.end(), {0x3b, 0x09, 0, 0});                     // 2363
  odd.insert(odd.end(), body.begin() + 24, body.begin() + 24 + 2363);
  odd.insert(odd.end(), body.begin() + 20 + 2368, body.end());
  EXPECT_TRUE(m->readBytes(odd.data(), odd.size()));
  ASSERT_EQ(m->getCountAll(), 1);
  EXPECT_EQ(m->employees[0].workID, 44);
  EXPECT_EQ(m->maxSlot, 7);  // 3 from the file, raised to the player level
  EXPECT_EQ(m->nextSalaryTime, 99);
  // Damage: a count beyond the data keeps what was read; a short header reads nothing.
  std::vector<uint8_t> longCount = body;
  longCount[16] = 5;
  EXPECT_FALSE(m->readBytes(longCount.data(), longCount.size()));
  EXPECT_EQ(m->getCountAll(), 2);
  const std::vector<uint8_t> shortHeader = Ints({400, 1});
  EXPECT_FALSE(m->readBytes(shortHeader.data(), shortHeader.size()));
  EXPECT_EQ(m->getCountAll(), 0);
  EXPECT_GE(m->maxSlot, 1);
  // A damaged record is brought into range.
  std::vector<uint8_t> wild = body;
  for (size_t i = 20 + 4 + 140; i < 20 + 4 + 156; ++i) wild[i] = 0xff;  // level, exp, work, target = -1
  ASSERT_TRUE(m->readBytes(wild.data(), wild.size()));
  EXPECT_EQ(m->employees[0].level, 1);
  EXPECT_EQ(m->employees[0].workType, kWorkIdle);
  EXPECT_EQ(m->employees[0].workID, 0);
  m->deleteSaveFile();
  EXPECT_EQ(m->getCountAll(), 0);
  m->load();
  EXPECT_EQ(m->getCountAll(), 0);
}

TEST_F(StaffTest, JsonSections) {
  AddStaff(kWorkSecretary, 1, {1, 2}, 2)->modelType = 2;
  m->maxSlot = 4;
  m->nextSalaryTime = 777;
  rapidjson::Document doc;
  doc.SetObject();
  m->saveJson(doc);
  ASSERT_EQ(doc["emlist"].Size(), 1u);
  ASSERT_EQ(doc["emlist"][0]["8"].Size(), 2u);  // two skills: two objects
  EXPECT_EQ(doc["emmag"]["nst"].GetInt64(), 777);
  EXPECT_FALSE(doc["emlist"][0]["8"][0].HasMember("2"));  // the keys come back from the table
  m->removeEmployeeAll();
  m->loadJson(doc);
  ASSERT_EQ(m->getCountAll(), 1);
  const _EMPLOYEE& e = m->employees[0];
  EXPECT_STREQ(e.skill[0].arg, "회계 관리");
  EXPECT_STREQ(e.skill[1].category, "능력 향상");
  EXPECT_FLOAT_EQ(e.skill[1].value, 2);
  EXPECT_EQ(m->maxSlot, 4);
  EXPECT_EQ(playRec, 2);

  // Nine skills (eight are kept), an entry without an id, a repeated id, odd values.
  rapidjson::Document d;
  d.Parse(R"({"emmag":{"msl":0,"nst":99999999999,"iei":true},"emlist":[
    {"0":5000,"1":"Ann","4":99,"6":7,"7":3,"8":[{"0":1,"1":1,"4":1,"5":1},{"0":2,"1":1,"4":1,"5":1},
      {"0":3,"1":1,"4":1,"5":1},{"0":1,"1":1,"4":1,"5":1},{"0":1,"1":1,"4":1,"5":1},{"0":1,"1":1,"4":1,"5":1},
      {"0":1,"1":1,"4":1,"5":1},{"0":1,"1":1,"4":"x","5":1},{"0":1,"1":1,"4":1,"5":1}]},
    {"1":"no id"},{"0":5000,"1":"again"},{"0":6000,"8":"none"}]})");
  ASSERT_FALSE(d.HasParseError());
  m->loadJson(d);
  ASSERT_EQ(m->getCountAll(), 2);
  EXPECT_STREQ(m->employees[0].name, "Ann");
  EXPECT_EQ(m->employees[0].level, 20);
  EXPECT_EQ(m->employees[0].workType, kWorkIdle);
  EXPECT_EQ(m->employees[0].skill[7].skillID, 1);
  EXPECT_FLOAT_EQ(m->employees[0].skill[7].value, 0);
  EXPECT_GE(m->maxSlot, 1);
  EXPECT_TRUE(m->newBadge);
  // A document without the sections leaves the staff alone.
  rapidjson::Document none;
  none.SetObject();
  m->loadJson(none);
  EXPECT_EQ(m->getCountAll(), 2);
}

TEST_F(StaffTest, BindingToTheWorldModel) {
  AddStaff(kWorkSecretary, 1, {3}, 4)->modelType = 2;  // "경험치" 4 %
  AddStaff(kWorkPort, 3, {12, 13}, 2);                  // "주문 단가" 20 %, "주문량" 100 %
  // The world and economy model read the totals through their hooks.
  EXPECT_FLOAT_EQ(GetStaffSkillTotal("경험치"), 4);
  EXPECT_FLOAT_EQ(GetPortManagerSkillTotal(3, "주문량"), 100);
  EXPECT_FLOAT_EQ(GetPortManagerSkillTotal(2, "주문량"), 0);
  EXPECT_EQ(GetSecretaryModel(), 2);
  // A level-up raises the staff capacity and sets the badge.
  rm.level = 5;
  m->newBadge = false;
  m->maxSlot = 3;
  AddExp(100000);
  EXPECT_EQ(rm.level, 6);
  EXPECT_TRUE(m->newBadge);
  EXPECT_EQ(m->maxSlot, 6);
  // A port leaving the player takes its manager's work with it.
  AddMyPort(3);
  GetWorldHooks().removePortOrders(3);
  EXPECT_EQ(m->getByWork(kWorkPort, 3), nullptr);
  EXPECT_EQ(m->getCount(kWorkIdleQuery), 1);
}

}  // namespace
