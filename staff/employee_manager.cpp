/*
 * Keeps the player's staff and the costume table in two vectors and answers queries about them by
 * linear scan. A hire starts as a loose record from makeRandData or makeData, dressed from a
 * costume, and joins the staff only through addEmployee. setWork and releaseWork then move
 * employees between jobs. Queries return pointers into the vectors, which adding, removing or
 * reloading can invalidate. The player's level in rm decides which costumes and secretary slots
 * are open.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "staff/employee.h"
#include "staff/skill_db.h"

// Must stay in ascending order: getSecretarySlot counts the thresholds reached, and setWork takes
// that count as the highest open slot.
const int32_t __secretarySlotLockLevel[8] = {0, 5, 15, 30, 50, 70, 90, 100};
int32_t playRec = 0;

namespace {

constexpr int kUniqIdMin = 1000;
constexpr int kUniqIdEnd = 10000000;  // exclusive
// Random draws tried before a table that cannot satisfy them is searched in order.
constexpr int kCostumeDraws = 200;
constexpr const char* kUnlockByLevel = "레벨";

template <size_t N>
void CopyCell(char (&dest)[N], int line, int col) {
  // The "%s" keeps percent signs in table text from being read as a format. Longer text is cut to
  // N - 1 bytes and still terminated.
  std::snprintf(dest, N, "%s", M_GetTableStr(line, col));
}

// Copies a zero-terminated text, cut to fit (a costume's name may be longer than a record's).
template <size_t N>
void CopyText(char (&dest)[N], const char* text) {
  // Stopping at N - 1 leaves room for the terminator; a null text gives an empty string.
  const size_t n = text ? strnlen(text, N - 1) : 0;
  if (n) std::memcpy(dest, text, n);
  dest[n] = 0;
}

int UnlockLevel(const _COSTUME& c) { return M_AtoI(c.unlockValue); }

// Query work types: 6 means idle, and so does 0 where the query says so.
bool WorkMatches(int stored, int query, bool zeroMatchesAll) {
  if (query == kWorkIdleQuery) return stored == kWorkIdle;
  // getCount and getByIndex pass true, so 0 means the whole staff there; the skill queries pass
  // false, and 0 then means idle.
  if (query == kWorkIdle) return zeroMatchesAll || stored == kWorkIdle;
  return stored == query;
}

bool HasSkillOfWork(const _EMPLOYEE& e, int skillWork) {
  for (const auto& s : e.skill) {
    // The test against 0 keeps a query for work 0 from matching empty slots.
    if (s.workType != 0 && s.workType == skillWork) return true;
  }
  return false;
}

}  // namespace

_EMPLOYEE MakeEmptyEmployee() {
  _EMPLOYEE e;
  // Zero is a valid start for every field: idle, no work place, empty skill slots and a terminated
  // empty name.
  std::memset(&e, 0, sizeof e);
  return e;
}

clEmployeeManager* clEmployeeManager::share() {
  // Built once, on first use, and never deleted. This loads the costumes but not the saved staff,
  // which needs a separate load().
  static clEmployeeManager* manager = [] {
    auto* m = new clEmployeeManager();
    m->init();
    return m;
  }();
  return manager;
}

// Leaves the costume table, newCardID and prevModelType alone, so clearing the staff needs no
// reload of the table.
void clEmployeeManager::clearValues() {
  maxSlot = 1;
  nextSalaryTime = 0;
  newBadge = false;
  employees.clear();
}

int clEmployeeManager::init() {
  clearValues();
  newCardID = 0;
  prevModelType = 0;
  loadCostumeData();
  return 1;
}

void clEmployeeManager::loadCostumeData() {
  // Invalidates every _COSTUME pointer handed out earlier. If the table cannot be loaded the list
  // stays empty, and new hires get the fallback look from Dress.
  costumes.clear();
  if (!M_LoadTableFile("db_costume")) return;
  for (int line = 1; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;
    _COSTUME c;
    c.id = M_GetTableInt(line, 0);
    CopyCell(c.name, line, 1);
    CopyCell(c.employeeName, line, 2);
    CopyCell(c.text3, line, 3);
    CopyCell(c.text4, line, 4);
    CopyCell(c.text5, line, 5);
    CopyCell(c.unlockType, line, 6);
    CopyCell(c.unlockValue, line, 7);
    CopyCell(c.text8, line, 8);
    c.salary = M_GetTableInt(line, 9);
    c.num10 = M_GetTableInt(line, 10);
    c.price = M_GetTableInt(line, 11);
    c.num12 = M_GetTableInt(line, 12);
    costumes.push_back(c);
  }
  // The localized names come from another table, so only after this one is read in full.
  for (auto& c : costumes) CopyText(c.name, GetLocalString(c.name));
}

void clEmployeeManager::removeEmployeeAll() { clearValues(); }

void clEmployeeManager::deleteSaveFile() {
  M_DeleteFile(kEmployeeFile);
  // The staff in memory goes too, or the next save would write it back.
  clearValues();
}

// ---- queries ----

int clEmployeeManager::getCountAll() const { return static_cast<int>(employees.size()); }

int clEmployeeManager::getCount(int workType) {
  // A stored 6 is turned into 0 first, so this query can change records. To count idle employees
  // pass 6, because 0 returns the whole staff.
  for (auto& e : employees) {
    if (e.workType == kWorkIdleQuery) e.workType = kWorkIdle;
  }
  if (workType == kWorkIdle) return getCountAll();
  return static_cast<int>(std::count_if(employees.begin(), employees.end(),
                                        [&](const _EMPLOYEE& e) { return WorkMatches(e.workType, workType, true); }));
}

_EMPLOYEE* clEmployeeManager::get(int uniqID) {
  for (auto& e : employees) {
    if (e.uniqID == uniqID) return &e;
  }
  return nullptr;
}

_EMPLOYEE* clEmployeeManager::getByIndex(int i) {
  return i >= 0 && i < getCountAll() ? &employees[static_cast<size_t>(i)] : nullptr;
}

_EMPLOYEE* clEmployeeManager::getByIndex(int workType, int i) {
  if (i < 0) return nullptr;
  for (auto& e : employees) {
    // i drops only on a match, since && stops early. For engineer, captain, engineer and i = 1,
    // the first match lowers i to 0, the captain is passed over and the third is returned.
    if (WorkMatches(e.workType, workType, true) && i-- == 0) return &e;
  }
  return nullptr;
}

_EMPLOYEE* clEmployeeManager::getByWork(int workType, int workID) {
  for (auto& e : employees) {
    // Compares the work type exactly, without the query rules of WorkMatches. A workID of 0
    // accepts any place.
    if (e.workType == workType && (workID == 0 || e.workID == workID)) return &e;
  }
  return nullptr;
}

int clEmployeeManager::getCountBySkill(int workType, int skillWork) {
  if (workType == kWorkIdle) return getCountAll();
  int n = 0;
  for (const auto& e : employees) {
    if (WorkMatches(e.workType, workType, false) && HasSkillOfWork(e, skillWork)) ++n;
  }
  return n;
}

_EMPLOYEE* clEmployeeManager::getBySkill(int workType, int skillWork, int i) {
  if (i < 0) return nullptr;
  for (auto& e : employees) {
    if (WorkMatches(e.workType, workType, false) && HasSkillOfWork(e, skillWork) && i-- == 0) return &e;
  }
  return nullptr;
}

int clEmployeeManager::getIdleCount(int skillWork) {
  int n = 0;
  for (const auto& e : employees) {
    if (e.workType != kWorkIdle && e.workType != kWorkIdleQuery) continue;
    for (const auto& s : e.skill) {
      if (s.workType != 0 && s.workType == skillWork) ++n;
    }
  }
  return n;
}

bool clEmployeeManager::isModelType(int costumeID) const {
  return std::any_of(employees.begin(), employees.end(),
                     [&](const _EMPLOYEE& e) { return e.modelType == costumeID; });
}

// ---- hiring ----

int HireCostFor(int n) { return AddClamped(1000 + 500LL * n, 1000LL * (n / 10)); }

// With 25 employees: 5 + 12 = 17, plus 2 for the full tens, gives 19 stars.
int HireStarFor(int n) { return AddClamped(5 + n / 2, n / 10); }

int HireOfferPrice(int hireCost) { return hireCost / 4; }

// With 25 employees: 1000 + 12500, plus 2000 for the two full tens, gives 15500 gold.
int clEmployeeManager::getHireCost() const { return HireCostFor(getCountAll()); }

int clEmployeeManager::getHireStar() const { return HireStarFor(getCountAll()); }

bool clEmployeeManager::canHire() const { return getCountAll() < maxSlot; }

// Checks only employees already on the staff. The id is not reserved until addEmployee, so two
// records made before either is added could share one. Returns 0 when no id is free.
int clEmployeeManager::makeUniqID() {
  // The id space holds millions and the staff at most hundreds, so the draw ends at once;
  // the scan only guards against a staff that somehow filled it.
  for (int draw = 0; draw < 1000; ++draw) {
    const int id = M_Rand(kUniqIdMin, kUniqIdEnd);
    if (!get(id)) return id;
  }
  for (int id = kUniqIdMin; id < kUniqIdEnd; ++id) {
    if (!get(id)) return id;
  }
  return 0;
}

bool clEmployeeManager::isCostumeLocked(const _COSTUME& c) const {
  // With the value "10" the costume is locked at level 9 and open at level 10. Other unlock types
  // never count as locked here.
  return !std::strcmp(c.unlockType, kUnlockByLevel) && rm.level < UnlockLevel(c);
}

// A costume whose unlock value is not above the level, drawn uniformly by id. A table that
// offers none that way (gaps in the ids, every costume above the level) gives the first
// such costume in table order, else the one with the lowest unlock value; an empty table
// gives none.
const _COSTUME* clEmployeeManager::drawCostume(int level) {
  const int count = getCostumeCount();
  if (count == 0) return nullptr;
  for (int draw = 0; draw < kCostumeDraws; ++draw) {
    // The upper bound is exclusive, so a table of 30 costumes draws ids 1 to 30. An id above the
    // count is reached only by the search in table order below.
    const _COSTUME* c = getCostumeData(M_Rand(1, count + 1));
    if (c && UnlockLevel(*c) <= level) return c;
  }
  const _COSTUME* lowest = nullptr;
  for (const auto& c : costumes) {
    if (UnlockLevel(c) <= level) return &c;
    if (!lowest || UnlockLevel(c) < UnlockLevel(*lowest)) lowest = &c;
  }
  return lowest;
}

namespace {

void Dress(_EMPLOYEE& e, const _COSTUME* c) {
  if (c) {
    e.modelType = c->id;
    CopyText(e.name, c->employeeName);
    e.salary = c->salary;
  } else {
    e.modelType = 0;
    CopyText(e.name, "no name");
    e.salary = SalaryFor(1);
  }
}

}  // namespace

_EMPLOYEE clEmployeeManager::makeRandData() {
  _EMPLOYEE e = MakeEmptyEmployee();
  e.uniqID = makeUniqID();
  Dress(e, drawCostume(rm.level));
  e.level = 1;
  addRandSkillData(&e);
  return e;
}

_EMPLOYEE clEmployeeManager::makeData(int workType, int costumeID) {
  _EMPLOYEE e = MakeEmptyEmployee();
  e.uniqID = makeUniqID();
  // A chosen costume is taken as it is (the caller has already checked its lock).
  const _COSTUME* chosen = costumeID != 0 ? getCostumeData(costumeID) : nullptr;
  Dress(e, chosen ? chosen : drawCostume(rm.level));
  e.level = 1;
  // Set directly, with workID left at 0 and no current holder displaced; setWork is what assigns a
  // place.
  e.workType = workType;
  addSkillData(&e, workType);
  return e;
}

// Stores a copy. The vector may move as it grows, so fetch _EMPLOYEE pointers again afterwards.
void clEmployeeManager::addEmployee(const _EMPLOYEE& e) { employees.push_back(e); }

void clEmployeeManager::removeEmployee(int uniqID) {
  auto it = std::find_if(employees.begin(), employees.end(), [&](const _EMPLOYEE& e) { return e.uniqID == uniqID; });
  // Later records shift down, so pointers to this employee or those after it no longer hold. An
  // unknown id changes nothing.
  if (it != employees.end()) employees.erase(it);
}

// ---- work ----

bool clEmployeeManager::setWork(int uniqID, int workType, int workID) {
  _EMPLOYEE* e = get(uniqID);
  if (!e) return false;
  // 6 is only a query value, so it is stored as 0. All the checks come before the first
  // assignment, so a refusal leaves the jobs as they were.
  if (workType == kWorkIdleQuery) workType = kWorkIdle;
  if (workType < kWorkIdle || workType > kWorkPort) return false;
  if (workType == kWorkIdle) workID = 0;
  if (workType == kWorkSecretary && (workID < 1 || workID > getSecretarySlot())) return false;
  // Moving the last secretary to another secretary slot is still allowed, since the count does not
  // fall.
  if (e->workType == kWorkSecretary && workType != kWorkSecretary && getCount(kWorkSecretary) <= 1) return false;
  // Skipped for idle, because idle employees all share workID 0 and do not compete for a place.
  if (workType != kWorkIdle) {
    for (auto& other : employees) {
      if (other.uniqID != uniqID && other.workType == workType && other.workID == workID) {
        other.workType = kWorkIdle;
        other.workID = 0;
      }
    }
  }
  e->workType = workType;
  e->workID = workID;
  return true;
}

void clEmployeeManager::releaseWork(int workType, int workID) {
  // 0 stands for no place; without this test, employees who have a work type but no place yet
  // would be made idle.
  if (workID == 0) return;
  for (auto& e : employees) {
    if (e.workType == workType && e.workID == workID) {
      e.workType = kWorkIdle;
      e.workID = 0;
    }
  }
}

// ---- costumes ----

int clEmployeeManager::getCostumeCount() const { return static_cast<int>(costumes.size()); }

const _COSTUME* clEmployeeManager::getCostumeData(int id) const {
  for (const auto& c : costumes) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const _COSTUME* clEmployeeManager::getCostumeDataByIndex(int i) const {
  return i >= 0 && i < getCostumeCount() ? &costumes[static_cast<size_t>(i)] : nullptr;
}

const char* clEmployeeManager::getModelName(int id) const {
  const _COSTUME* c = getCostumeData(id);
  // The name points into the costume table, so it is valid only until the table is loaded again.
  return c ? c->name : "no name";
}

const _COSTUME* clEmployeeManager::getNewCostume(int i) const {
  if (i < 0) return nullptr;
  for (const auto& c : costumes) {
    if (std::strcmp(c.unlockType, kUnlockByLevel) != 0) continue;
    const int unlock = UnlockLevel(c);
    // Picks only costumes that open at exactly the current level and that no employee wears; those
    // open from level 1 are never new.
    if (unlock > 1 && unlock == rm.level && !isModelType(c.id) && i-- == 0) return &c;
  }
  return nullptr;
}

bool clEmployeeManager::isNewCostume() const { return getNewCostume(0) != nullptr; }

int clEmployeeManager::getSecretarySlot() const {
  int open = 0;
  for (int k = 0; k < kSecretarySlots; ++k) {
    // At level 20 the thresholds 0, 5 and 15 are reached but 30 and 50 are not, so slots 1 to 3
    // are open.
    if (rm.level >= __secretarySlotLockLevel[k]) ++open;
  }
  return open;
}
