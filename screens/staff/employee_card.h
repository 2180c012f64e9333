#pragma once
// Employee cards ("scenes/UINodeEmployeeSlot.ccbi"): an employee, the hire card, an open or a
// locked slot. Shared by the staff list and the screens that show a crew or a manager.
#include <string>

struct _EMPLOYEE;

namespace engine {
class Node;
}

// Card parts by tag path.
namespace card {
constexpr const char* kPicture = "9/1";
constexpr const char* kLevel = "9/2";
constexpr const char* kLevelCaption = "9/3";
constexpr const char* kWorkIcon = "9/4";
constexpr const char* kPlacePicture = "9/5";
constexpr const char* kPlaceName = "9/6";
constexpr const char* kName = "9/7";
constexpr const char* kSkills = "9/11";
}  // namespace card

// Draws an employee on a card and tags it with the employee's id. Runs "card new" (and
// answers true) for the staff's newly hired card, which then stops being new; else "card".
bool SetEmployeeCard(engine::Node* card, const _EMPLOYEE& e);
// The three skill icons under node (children 0..2, each with its upgrade mark 1).
void SetEmployeeCardSkill(engine::Node* node, const _EMPLOYEE& e);
// The hire card: room left, its price in stars (star mode) or gold; "add max" when full.
void SetEmployeeAddSlot(engine::Node* card, bool starMode);

const char* WorkIconName(int workType);
const char* SkillIconName(int workType);
// The localized name of a work ("비서" ... "업무 없음").
const char* WorkLocalName(int workType);
// The name cut to the record field's bytes without splitting a character.
std::string FitEmployeeName(const std::string& name);
