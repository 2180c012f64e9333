// The staff record file: any body reads without harm and leaves every employee within the
// ranges the rules rely on; what was read writes back to the same staff.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "staff/employee.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clEmployeeManager* m = clEmployeeManager::share();
  m->readBytes(data, size);
  if (m->maxSlot < 1) std::abort();
  for (const auto& e : m->employees) {
    if (e.uniqID <= 0 || e.level < 1 || e.level > kEmployeeLevelMax || e.workType < 0 || e.workType > 5) std::abort();
    if (e.name[sizeof e.name - 1] != 0) std::abort();
    for (const auto& s : e.skill) {
      if (s.workType != 0 && (s.level < 1 || s.level > 20 || !std::isfinite(s.value))) std::abort();
    }
  }
  const std::vector<_EMPLOYEE> read = m->employees;
  const std::vector<uint8_t> again = m->writeBytes();
  if (!m->readBytes(again.data(), again.size()) || m->employees.size() != read.size()) std::abort();
  if (!read.empty() && std::memcmp(read.data(), m->employees.data(), read.size() * sizeof(_EMPLOYEE)) != 0) std::abort();
  // The totals walk every slot.
  m->getSkillTotalArg("가격");
  m->getSkillCategoryTotalArg(2, 7, "항해 속도");
  m->getSalaryAll();
  m->removeEmployeeAll();
  return 0;
}
