#pragma once
// The employee manager: the staff list with skills, work and pay, the costume table, and the
// staff's record file and save-document sections.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// Work types, held in the workType fields of employees and skill slots.
constexpr int kWorkIdle = 0;
constexpr int kWorkSecretary = 1;
constexpr int kWorkCaptain = 2;
constexpr int kWorkOfficer = 3;
constexpr int kWorkEngineer = 4;
constexpr int kWorkPort = 5;
constexpr int kWorkIdleQuery = 6;  // "idle" as a query value only

constexpr int kEmployeeSkillSlots = 8;
constexpr int kEmployeeLevelMax = 20;
constexpr int kEmployeeRecordSize = 2364;
constexpr int kEmployeeSkillSize = 276;
constexpr int kEmployeeHeaderSize = 12;
constexpr int kSecretarySlots = 5;
constexpr const char* kEmployeeFile = "com.quorvix.harbovale.emm";

// The staff record file holds these records as they lie in memory.
static_assert(std::endian::native == std::endian::little);

struct _EMPLOYEESKILL {
  int32_t skillID;      // row of the skill table; 0 = empty
  int32_t workType;     // work the skill belongs to, 1..5; 0 = empty
  char arg[128];        // skill name key
  char category[128];   // effect category key
  float value;          // percent at the slot's level
  int32_t level;        // 1..20
  int32_t spare;
};
static_assert(sizeof(_EMPLOYEESKILL) == kEmployeeSkillSize);
static_assert(offsetof(_EMPLOYEESKILL, skillID) == 0);
static_assert(offsetof(_EMPLOYEESKILL, workType) == 4);
static_assert(offsetof(_EMPLOYEESKILL, arg) == 8);
static_assert(offsetof(_EMPLOYEESKILL, category) == 136);
static_assert(offsetof(_EMPLOYEESKILL, value) == 264);
static_assert(offsetof(_EMPLOYEESKILL, level) == 268);
static_assert(offsetof(_EMPLOYEESKILL, spare) == 272);

struct _EMPLOYEE {
  int32_t uniqID;     // 1000..9,999,999
  char name[128];     // UTF-8, zero-terminated
  int32_t modelType;  // costume worn
  int32_t salary;     // gold per payday
  int32_t level;      // 1..20
  int32_t exp;        // towards the next level
  int32_t workType;   // 0..5
  int32_t workID;     // secretary slot, ship uid or port id, by work type
  _EMPLOYEESKILL skill[kEmployeeSkillSlots];
};
static_assert(sizeof(_EMPLOYEE) == kEmployeeRecordSize);
static_assert(offsetof(_EMPLOYEE, uniqID) == 0);
static_assert(offsetof(_EMPLOYEE, name) == 4);
static_assert(offsetof(_EMPLOYEE, modelType) == 132);
static_assert(offsetof(_EMPLOYEE, salary) == 136);
static_assert(offsetof(_EMPLOYEE, level) == 140);
static_assert(offsetof(_EMPLOYEE, exp) == 144);
static_assert(offsetof(_EMPLOYEE, workType) == 148);
static_assert(offsetof(_EMPLOYEE, workID) == 152);
static_assert(offsetof(_EMPLOYEE, skill) == 156);

struct _COSTUME {
  int32_t id = 0;
  char name[512] = {};          // localized at load
  char employeeName[512] = {};  // default name of an employee hired in it
  char text3[24] = {};
  char text4[128] = {};
  char text5[128] = {};
  char unlockType[128] = {};    // "레벨": unlocked by player level
  char unlockValue[128] = {};   // decimal text
  char text8[128] = {};
  int32_t salary = 0;           // starting salary
  int32_t num10 = 0;
  int32_t price = 0;            // stars to dress an employee in it
  int32_t num12 = 0;
};

// Player level that opens secretary slot k (entry k - 1).
extern const int32_t __secretarySlotLockLevel[8];

class clEmployeeManager {
 public:
  static clEmployeeManager* share();
  virtual ~clEmployeeManager() = default;

  int init();
  void loadCostumeData();

  // Record file and save document.
  void load();
  bool save();
  void saveJson(rapidjson::Document& doc);
  void loadJson(const rapidjson::Document& doc);
  void deleteSaveFile();
  void removeEmployeeAll();
  // The record file's body in memory (the scramble aside), for the file and the fuzz target.
  std::vector<uint8_t> writeBytes() const;
  // Replaces the staff by the body's; false when it was damaged (what was read stays).
  bool readBytes(const uint8_t* data, size_t size);

  // Queries.
  int getCountAll() const;
  int getCount(int workType);
  _EMPLOYEE* get(int uniqID);
  _EMPLOYEE* getByIndex(int i);
  _EMPLOYEE* getByIndex(int workType, int i);
  _EMPLOYEE* getByWork(int workType, int workID);
  int getCountBySkill(int workType, int skillWork);
  _EMPLOYEE* getBySkill(int workType, int skillWork, int i);
  int getIdleCount(int skillWork);
  bool isModelType(int costumeID) const;

  // Hiring.
  int makeUniqID();
  _EMPLOYEE makeRandData();
  _EMPLOYEE makeData(int workType, int costumeID);
  void addEmployee(const _EMPLOYEE& e);
  void removeEmployee(int uniqID);
  int getHireCost() const;
  int getHireStar() const;
  // False when the staff is full (getCountAll() >= maxSlot).
  bool canHire() const;

  // Work. The current holder of the work becomes idle first. False (nothing changed) for an
  // unknown employee, a secretary slot that is not open, or when the last secretary would
  // stop being one.
  bool setWork(int uniqID, int workType, int workID);
  // Every employee working at that ship or port (work types 2..4 with a ship uid, 5 with a
  // port id) becomes idle; used when the ship or port leaves the player.
  void releaseWork(int workType, int workID);

  // Skills.
  int addSkillData(_EMPLOYEE* e, int workType);
  int addRandSkillData(_EMPLOYEE* e);
  int upgradeSkillCost(const _EMPLOYEE* e, int slot) const;
  int upgradeSkill(_EMPLOYEE* e, int slot);

  // Bonus totals in percent.
  float getSkillTotalArg(const _EMPLOYEE* e, const char* key) const;
  float getSkillCategoryTotalArg(const _EMPLOYEE* e, const char* key) const;
  float getSkillTotalArg(const char* key) const;
  float getSkillCategoryTotalArg(const char* key) const;
  float getSkillTotalArg(int workType, const char* key) const;
  float getSkillCategoryTotalArg(int workType, const char* key) const;
  float getSkillTotalArg(int workType, int workID, const char* key);
  float getSkillCategoryTotalArg(int workType, int workID, const char* key);

  // Pay and experience.
  int getSalary(int workType) const;
  int getSalaryAll();
  void updateSec();
  void addExp(int amount, int workType, int workID);
  void addExpAll(int amount);

  // Costumes.
  int getCostumeCount() const;
  const _COSTUME* getCostumeData(int id) const;
  const _COSTUME* getCostumeDataByIndex(int i) const;
  const char* getModelName(int id) const;
  const _COSTUME* getNewCostume(int i) const;
  bool isNewCostume() const;
  bool isCostumeLocked(const _COSTUME& c) const;
  int getSecretarySlot() const;

  int32_t newCardID = 0;
  int32_t prevModelType = 0;
  int32_t maxSlot = 1;
  int32_t nextSalaryTime = 0;
  bool newBadge = false;
  std::vector<_EMPLOYEE> employees;
  std::vector<_COSTUME> costumes;

 private:
  clEmployeeManager() = default;
  void clearValues();
  void afterLoad();
  const _COSTUME* drawCostume(int level);
  float lookupTotal(int workType, int workID, const char* key, bool byCategory);
};

// The costume of the secretary in slot 1, kept for the player card of the rankings.
extern int32_t playRec;

// Pure rules, for the tables of tests.
int HireCostFor(int employees);
int HireStarFor(int employees);
// The level-up hire offer's price: a quarter of the hire price.
int HireOfferPrice(int hireCost);
// The slot a new skill goes into, or -1 when all three hold one.
int FirstEmptySkillSlot(const _EMPLOYEE& e);
int SkillUpgradeCostFor(int level);
int SalaryFor(int level);

// A zeroed employee record (the record has no constructor: it is a file format).
_EMPLOYEE MakeEmptyEmployee();
