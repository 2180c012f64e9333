#pragma once
// One employee: costume, name (renamed in place), pay, level, work and skills, with the
// actions of the way the screen was opened (view, hire, choose for a work, first secretary,
// level-up offer, new costume).
#include <string>

#include "engine/edit_box.h"
#include "screens/common/game_scene.h"

struct _EMPLOYEE;

// Arguments of the next info screen (set by scene()).
extern int __employInfoType;
extern int __employInfoUniqID;
extern int __employInfoWorkType;
extern int __employInfoWorkID;

class GameEmployeeInfoScene : public GameScene, public engine::EditBoxDelegate {
 public:
  enum Type {
    kTypeView = 1,
    kTypeHire = 2,
    kTypeChoose = 3,
    kTypeFirstSecretary = 4,
    kTypeHireOffer = 5,
    kTypeNewCostume = 6,
  };
  static constexpr int kPopupAddSkill = 11;
  static constexpr int kPopupUpgradeSkill = 12;
  static constexpr int kPopupFire = 13;
  static constexpr int kPopupHireAgain = 14;
  static constexpr int kPopupHireOffer = 15;
  static constexpr int kAddSkillStars = 20;

  static engine::RefPtr<GameEmployeeInfoScene> create();
  // For types 2 and 5 the candidate is made and hired here.
  static engine::RefPtr<engine::Scene> scene(int type, int uniqID, int workType, int workID);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void doPopupOK(int type) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;

  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
  void editBoxEditingDidEnd(engine::EditBox* box) override;

  void refresh();
  void tapSkill(int slot);
  void press_Select();
  void press_Hire();
  void press_HireOK();
  void press_HireNew();
  void press_HireNewOK();
  void press_Rest();
  void press_Fire();
  void press_Costume();

  int type() const { return type_; }
  int uniqID() const { return uniqID_; }
  int offerPrice() const { return offerPrice_; }
  _EMPLOYEE* employee() const;

 protected:
  GameEmployeeInfoScene() = default;

 private:
  void build();
  void update(float dt);
  void timerSec(float dt);
  bool buttonGate();
  void refreshSkill(int slot);
  void closeScreens(int count);
  void saveAll();
  int redrawPrice() const;

  int type_ = kTypeView;
  int uniqID_ = 0;
  int workType_ = 0;
  int workID_ = 0;
  int offerPrice_ = 0;
  bool forPost_ = false;  // a star hire drawn for the work it was opened for
  int pendingSlot_ = -1;
  bool closing_ = false;
  std::string nameBeforeEdit_;
};
