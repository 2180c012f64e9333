/*
 * Moves the staff between memory and two stored forms, a binary record file and two sections of a
 * JSON document. Both loaders build each record from zeros, bring it into range with Sanitize and
 * admit it through Keep; afterLoad then derives the slot limit and playRec. The binary form copies
 * _EMPLOYEE byte for byte, so the struct's layout is the file format. The JSON form uses short
 * keys and takes skill names from the skill table. readBytes starts from cleared values, while
 * loadJson replaces only the sections it finds.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "economy/currency.h"
#include "economy/json_read.h"
#include "foundation/data_file.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "world/int_stream.h"

namespace {

template <size_t N>
void Terminate(char (&text)[N]) {
  text[N - 1] = 0;
}

template <size_t N>
void CopyText(char (&dest)[N], const char* text) {
  std::snprintf(dest, N, "%s", text ? text : "");
}

// A document number as a float; values beyond the float range are damage, read as 0.
float ToFloat(double v) { return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f; }

void EmptySlot(_EMPLOYEESKILL& s) { std::memset(&s, 0, sizeof s); }

// Brings a record from a file or a document inside the ranges the rules rely on.
void Sanitize(_EMPLOYEE& e) {
  // Text from a file may lack its final zero, and later code reads these arrays as C strings.
  Terminate(e.name);
  e.level = std::clamp(e.level, 1, kEmployeeLevelMax);
  if (e.workType == kWorkIdleQuery || e.workType < kWorkIdle || e.workType > kWorkPort) e.workType = kWorkIdle;
  if (e.workType == kWorkIdle) e.workID = 0;
  for (auto& s : e.skill) {
    Terminate(s.arg);
    Terminate(s.category);
    // Afterwards a slot is either all zero or has both a skill and a work type. A slot with
    // skillID 12 and workType 7, for example, is emptied completely, texts and level included.
    if (s.workType < 0 || s.workType > kWorkPort || s.skillID <= 0) s.workType = 0;
    if (s.workType == 0) {
      EmptySlot(s);
      continue;
    }
    s.level = std::clamp(s.level, 1, kSkillLevelMax);
    if (!std::isfinite(s.value)) s.value = 0.0f;
  }
}

// Ids must be positive and unique, because get() finds employees by id alone; of two records with
// the same id the first one read stays.
bool Keep(const clEmployeeManager& m, const _EMPLOYEE& e) {
  if (e.uniqID <= 0) return false;
  return std::none_of(m.employees.begin(), m.employees.end(),
                      [&](const _EMPLOYEE& o) { return o.uniqID == e.uniqID; });
}

void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

}  // namespace

// Runs after failed loads too, so that maxSlot and playRec are never left over from cleared or
// damaged data. maxSlot can only be raised here: a stored 0 becomes at least 1, and a stored value
// above GetEmployeeMaxCont() is kept.
void clEmployeeManager::afterLoad() {
  maxSlot = std::max({maxSlot, GetEmployeeMaxCont(), 1});
  const _EMPLOYEE* secretary = getByWork(kWorkSecretary, 1);
  playRec = secretary ? secretary->modelType : 0;
}

// Writes the header length 12, the twelve header bytes, the count, and then each record with its
// length in front. That makes 20 bytes plus 2368 per employee, so a staff of two takes 4756.
std::vector<uint8_t> clEmployeeManager::writeBytes() const {
  std::vector<uint8_t> out;
  out.reserve(20 + employees.size() * (4 + kEmployeeRecordSize));
  PutInt(out, kEmployeeHeaderSize);
  PutInt(out, maxSlot);
  PutInt(out, nextSalaryTime);
  const uint8_t flags[4] = {static_cast<uint8_t>(newBadge ? 1 : 0), 0, 0, 0};
  PutBytes(out, flags, sizeof flags);
  PutInt(out, static_cast<int32_t>(employees.size()));
  for (const auto& e : employees) {
    PutInt(out, kEmployeeRecordSize);
    PutBytes(out, &e, sizeof e);
  }
  return out;
}

bool clEmployeeManager::readBytes(const uint8_t* data, size_t size) {
  clearValues();
  IntReader in(data, size);
  int32_t headerLength = 0;
  if (!in.read(&headerLength) || headerLength < 0 || static_cast<size_t>(headerLength) > in.remaining()) {
    afterLoad();
    return false;
  }
  // A longer header belongs to a later version: its first twelve bytes are ours.
  uint8_t header[kEmployeeHeaderSize] = {};
  // A shorter header leaves the rest zero: with 8 bytes both numbers are read and newBadge becomes
  // false.
  std::memcpy(header, data + in.position(), std::min<size_t>(static_cast<size_t>(headerLength), sizeof header));
  in.skip(static_cast<size_t>(headerLength));
  IntReader fields(header, sizeof header);
  int32_t v = 0;
  fields.read(&v);
  maxSlot = v;
  fields.read(&v);
  nextSalaryTime = v;
  newBadge = header[8] != 0;

  int32_t count = 0;
  bool intact = in.read(&count) && count >= 0;
  for (int32_t i = 0; intact && i < count; ++i) {
    int32_t length = 0;
    // The length is checked against what remains before anything is copied or skipped. A count
    // larger than the data therefore ends here, and the records read before it are kept.
    if (!in.read(&length) || length < 0 || static_cast<size_t>(length) > in.remaining()) {
      intact = false;
      break;
    }
    // A record of another length is not ours to guess at; step over it.
    if (length == kEmployeeRecordSize) {
      _EMPLOYEE e = MakeEmptyEmployee();
      std::memcpy(&e, data + in.position(), sizeof e);
      Sanitize(e);
      if (Keep(*this, e)) employees.push_back(e);
    }
    in.skip(static_cast<size_t>(length));
  }
  afterLoad();
  return intact;
}

bool clEmployeeManager::save() {
  QuorFile* file = M_OpenFile(kEmployeeFile, "w+", true);
  if (!file) return false;
  const std::vector<uint8_t> bytes = writeBytes();
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // M_CloseFile comes first in the expression so that the file is closed even after a short write.
  return M_CloseFile(file) && written;
}

void clEmployeeManager::load() {
  clearValues();
  QuorFile* file = M_OpenFile(kEmployeeFile, "r", true);
  if (!file) {
    afterLoad();
    return;
  }
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  const bool read = size > 0 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  if (!read) {
    afterLoad();
    return;
  }
  // The result is not passed on: a damaged file still yields the employees that could be read.
  readBytes(bytes.data(), bytes.size());
}

void clEmployeeManager::saveJson(rapidjson::Document& doc) {
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  rapidjson::Value manager(rapidjson::kObjectType);
  manager.AddMember("msl", maxSlot, a);
  manager.AddMember("nst", static_cast<int64_t>(nextSalaryTime), a);
  manager.AddMember("iei", newBadge, a);
  // AddMember does not replace a member of the same name, so saving twice into one document would
  // otherwise leave two sections.
  doc.RemoveMember("emmag");
  doc.AddMember("emmag", manager, a);

  rapidjson::Value list(rapidjson::kArrayType);
  for (const auto& e : employees) {
    rapidjson::Value o(rapidjson::kObjectType);
    o.AddMember("0", e.uniqID, a);
    // The allocator makes this a copy; without it the document would point into the employee
    // record, which may change or go before the document is written.
    o.AddMember("1", rapidjson::Value(e.name, a), a);
    o.AddMember("2", e.modelType, a);
    o.AddMember("3", e.salary, a);
    o.AddMember("4", e.level, a);
    o.AddMember("5", e.exp, a);
    o.AddMember("6", e.workType, a);
    o.AddMember("7", e.workID, a);
    rapidjson::Value skills(rapidjson::kArrayType);
    for (const auto& s : e.skill) {
      // Empty slots are not written, so gaps close on loading: skills in slots 0 and 2 come back
      // in slots 0 and 1. The two texts are left out because loadJson looks them up by skillID.
      if (s.skillID <= 0) continue;
      rapidjson::Value so(rapidjson::kObjectType);
      so.AddMember("0", s.skillID, a);
      so.AddMember("1", s.workType, a);
      so.AddMember("4", static_cast<double>(s.value), a);
      so.AddMember("5", s.level, a);
      so.AddMember("6", s.spare, a);
      skills.PushBack(so, a);
    }
    o.AddMember("8", skills, a);
    list.PushBack(o, a);
  }
  doc.RemoveMember("emlist");
  doc.AddMember("emlist", list, a);
}

// A missing section leaves the current values alone, so a document without "emlist" does not empty
// the staff.
void clEmployeeManager::loadJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  auto manager = doc.FindMember("emmag");
  if (manager != doc.MemberEnd() && manager->value.IsObject()) {
    maxSlot = JsonInt(manager->value, "msl");
    nextSalaryTime = static_cast<int32_t>(JsonInt64(manager->value, "nst"));
    newBadge = JsonBool(manager->value, "iei");
  }
  auto list = doc.FindMember("emlist");
  if (list != doc.MemberEnd() && list->value.IsArray()) {
    employees.clear();
    for (const auto& o : list->value.GetArray()) {
      if (!JsonHas(o, "0")) continue;
      _EMPLOYEE e = MakeEmptyEmployee();
      e.uniqID = JsonInt(o, "0");
      auto name = o.FindMember("1");
      if (name != o.MemberEnd() && name->value.IsString()) CopyText(e.name, name->value.GetString());
      e.modelType = JsonInt(o, "2");
      e.salary = JsonInt(o, "3");
      e.level = JsonInt(o, "4");
      e.exp = JsonInt(o, "5");
      e.workType = JsonInt(o, "6");
      e.workID = JsonInt(o, "7");
      auto skills = o.FindMember("8");
      if (skills != o.MemberEnd() && skills->value.IsArray()) {
        int at = 0;
        // Eight slots is all a record holds; further entries are dropped.
        for (const auto& so : skills->value.GetArray()) {
          if (at == kEmployeeSkillSlots) break;
          _EMPLOYEESKILL& s = e.skill[at++];
          s.skillID = JsonInt(so, "0");
          s.workType = JsonInt(so, "1");
          auto value = so.FindMember("4");
          s.value = value != so.MemberEnd() && value->value.IsNumber() ? ToFloat(value->value.GetDouble()) : 0.0f;
          s.level = JsonInt(so, "5");
          s.spare = JsonInt(so, "6");
          // A skill the table does not know keeps its numbers but has empty texts.
          if (const _SKILLDB* row = GetSkillData(s.skillID)) {
            CopyText(s.arg, row->arg);
            CopyText(s.category, row->category);
          }
        }
      }
      Sanitize(e);
      if (Keep(*this, e)) employees.push_back(e);
    }
  }
  afterLoad();
}
