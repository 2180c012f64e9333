/*
 * Fills the employee card layout in its two uses: a card for an employee, or the slot that offers
 * to hire another. Both start an animation sequence that matches the state and then write the
 * labels. The node's tag tells them apart afterwards, an employee's uniqID against 0. The employee
 * manager supplies the new-card marker, the head count and the hiring prices.
 */
#include "screens/staff/employee_card.h"

#include <cstdio>

#include "economy/currency.h"
#include "economy/text_format.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"
#include "world/port_db.h"

namespace {

const engine::LayoutContractRegistration kCardContract({
    .file = "scenes/UINodeEmployeeSlot.ccbi",
    .owner = "EmployeeCard",
    .nodes = {{"9/1", "sprite"}, {"9/2", "label"}, {"9/3", "label"}, {"9/4", "sprite"},
              {"9/5", "sprite"}, {"9/6", "label"}, {"9/7", "label"}, {"9/11/0/0", "sprite"},
              {"9/11/2/1", "sprite"}, {"20/1", "label"}, {"20/2", "label"}, {"20/3", "label"},
              {"30/0", "sprite"}, {"30/1", "label"}, {"40/1", "label"}},
    .sequences = {"card", "card new", "add", "add star", "add max", "slot", "lock"},
});

}  // namespace

const char* WorkIconName(int workType) {
  switch (workType) {
    case kWorkSecretary: return "icon_work_secretary.png";
    case kWorkCaptain: return "icon_work_captain.png";
    case kWorkOfficer: return "icon_work_officer.png";
    case kWorkEngineer: return "icon_work_engineer.png";
    case kWorkPort: return "icon_work_portman.png";
    default: return "icon_work_idle.png";
  }
}

// Unlike WorkIconName, an unknown work type gives the lock icon here, not the idle one.
const char* SkillIconName(int workType) {
  switch (workType) {
    case kWorkSecretary: return "icon_skill_secretary.png";
    case kWorkCaptain: return "icon_skill_captain.png";
    case kWorkOfficer: return "icon_skill_officer.png";
    case kWorkEngineer: return "icon_skill_engineer.png";
    case kWorkPort: return "icon_skill_portman.png";
    default: return "icon_skill_lock.png";
  }
}

const char* WorkLocalName(int workType) {
  // Indexed by work type, so the order must follow the kWork constants; index 0 is "no work" and
  // also serves values out of range.
  static const char* const kNames[] = {"업무 없음", "비서", "선장", "항해사", "기관사", "항구 관리"};
  if (workType < 0 || workType > kWorkPort) workType = 0;
  return GetLocalString(kNames[workType]);
}

std::string FitEmployeeName(const std::string& name) {
  // One byte of the name field is kept for the terminator. The limit counts bytes, not characters.
  constexpr size_t kMax = sizeof(_EMPLOYEE::name) - 1;
  if (name.size() <= kMax) return name;
  // Assumes UTF-8. If the limit were 31, eleven Hangul syllables of 3 bytes each (33 bytes) would
  // step back from 31 to 30 and keep ten whole syllables.
  size_t end = kMax;
  // Step back over continuation bytes so the last character stays whole.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Returns true when the card was drawn as new. That happens once per new employee, because drawing
// it uses up the marker.
bool SetEmployeeCard(engine::Node* cardNode, const _EMPLOYEE& e) {
  if (!cardNode) return false;
  clEmployeeManager* staff = clEmployeeManager::share();
  const bool isNew = staff->newCardID == e.uniqID;
  // Cleared at once, so the next drawing of this employee runs the plain "card" sequence.
  if (isNew) staff->newCardID = -1;
  M_RunAnimationCCBI(cardNode, isNew ? "card new" : "card");
  SetPictureAt(cardNode, card::kPicture,
               "textures/secretray_card/card_style_" + std::to_string(e.modelType) + ".png");
  SetLabelAt(cardNode, card::kLevel, std::to_string(e.level));
  SetLabelAt(cardNode, card::kLevelCaption, GetLocalString("LEVEL"));
  SetLabelAt(cardNode, card::kName, e.name);
  SetFrameAt(cardNode, card::kWorkIcon, WorkIconName(e.workType));
  bool place = false;
  std::string placeName;
  // Relies on captain, officer and engineer having consecutive values. For these three workID is a
  // ship's id; for port work it is a port id.
  if (e.workType >= kWorkCaptain && e.workType <= kWorkEngineer) {
    if (const _SHIPDATA* ship = GetMyShip(e.workID)) {
      place = SetFrameAt(cardNode, card::kPlacePicture, ship->image);
      placeName = GetLocalString(ship->name);
    }
  } else if (e.workType == kWorkPort) {
    if (const _PORTDB* port = GetPortData(e.workID)) {
      place = SetFrameAt(cardNode, card::kPlacePicture, std::string(port->flag) + ".png");
      placeName = GetLocalString(port->name);
    }
  }
  // place stays false for staff without a workplace, for a ship or port that isn't found and for a
  // picture that can't be set. Hiding the picture and writing an empty name clears what an earlier
  // employee left on a reused card.
  SetVisibleAt(cardNode, card::kPlacePicture, place);
  SetLabelAt(cardNode, card::kPlaceName, placeName);
  cardNode->setTag(e.uniqID);
  SetEmployeeCardSkill(engine::findLayoutNode(cardNode, card::kSkills), e);
  return isNew;
}

void SetEmployeeCardSkill(engine::Node* node, const _EMPLOYEE& e) {
  if (!node) return;
  for (int i = 0; i < 3; ++i) {
    const _EMPLOYEESKILL& s = e.skill[i];
    const std::string slot = std::to_string(i);
    // A skillID of 0 is an empty slot and shows the lock.
    SetFrameAt(node, slot + "/0", s.skillID ? SkillIconName(s.workType) : "icon_skill_lock.png");
    // The mark shows while the skill is below the employee's own level: at employee level 5, a
    // skill at 4 has it and one at 5 does not.
    SetVisibleAt(node, slot + "/1", s.skillID != 0 && s.level < e.level);
  }
}

void SetEmployeeAddSlot(engine::Node* cardNode, bool starMode) {
  if (!cardNode) return;
  clEmployeeManager* staff = clEmployeeManager::share();
  // Refreshed before the hiring check and the count label, so a change in the allowed number shows
  // here right away.
  staff->maxSlot = GetEmployeeMaxCont();
  cardNode->setTag(0);
  // When full, the text names the head count plus one as the level needed: with 3 employees it
  // says level 4.
  if (!staff->canHire()) {
    M_RunAnimationCCBI(cardNode, "add max");
    // Full: the card says so before it is tapped, with the level that makes room, and its
    // button is greyed.
    SetLabelAt(cardNode, "20/6", FormatText("%s\n%s", {GetLocalString("정원 초과"),
                                                        FormatText(GetLocalString("레벨 %d에 채용 가능"),
                                                                   {staff->getCountAll() + 1})}));
    if (engine::Node* add = engine::findLayoutNode(cardNode, "20"))
      for (const auto& child : add->getChildren())
        if (dynamic_cast<engine::Sprite*>(child.get())) child->setColor(engine::Color3B(150, 150, 150));
  } else {
    M_RunAnimationCCBI(cardNode, starMode ? "add star" : "add");
    // Star mode changes both the sequence and the price, which comes from getHireStar instead of
    // getHireCost.
    SetLabelAt(cardNode, "20/2", M_ItoCost(starMode ? staff->getHireStar() : staff->getHireCost()));
    SetLabelAt(cardNode, "20/3", GetLocalString("HIRE"));
  }
  // Two ints of up to 11 characters, the slash and the terminator need 24 bytes at most.
  char count[32];
  std::snprintf(count, sizeof count, "%d/%d", staff->getCountAll(), int(staff->maxSlot));
  SetLabelAt(cardNode, "20/1", count);
}
