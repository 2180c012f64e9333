#pragma once
// The company screens' fixture: a started game in a real port with the data tables, the staff
// tables and the fleet bound, every save recorded, and this folder's screens registered.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "fleet/game_tick.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/popup.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"
#include "staff/staff_bind.h"
#include "tests/screens/screen_fixture.h"
#include "world/port_db.h"

class CompanyFixture : public ScreenFixture {
 protected:
  static constexpr int kStartPort = 125;

  void SetUp() override {
    ScreenFixture::SetUp();
    BindFleetHooks();
    BindStaffHooks();
    LoadGameDataAll();
    LoadStartPortData();
    clEmployeeManager::share()->init();
    AddCompanySheets();
    ResetCompanyHooks();
    GetModelHooks().save = [this](bool upload) { saves.push_back(upload); };
    StartGame(1, kStartPort);
    clEmployeeManager* staff = clEmployeeManager::share();
    staff->removeEmployeeAll();
    _EMPLOYEE secretary = staff->makeData(kWorkSecretary, 1);
    secretary.workType = kWorkSecretary;
    secretary.workID = 1;
    staff->addEmployee(secretary);
    RegisterPortsScreens();
    RegisterStaffScreens();
    saves.clear();
  }

  void TearDown() override {
    GetModelHooks().save = nullptr;
    ResetCompanyHooks();
    clEmployeeManager::share()->removeEmployeeAll();
    ScreenFixture::TearDown();
  }

  void run(engine::RefPtr<engine::Scene> scene) {
    ASSERT_NE(scene, nullptr);
    engine::Director::instance().runWithScene(scene);
    engine::testing::stepFrames(2);
  }

  static std::string label(engine::Node* root, const std::string& path) {
    auto* l = engine::findLayoutNode<engine::Label>(root, path);
    return l ? l->getString() : std::string("<none>");
  }
  static bool visible(engine::Node* root, const std::string& path) {
    engine::Node* n = engine::findLayoutNode(root, path);
    for (engine::Node* p = n; p && p != root; p = p->getParent())
      if (!p->isVisible()) return false;
    return n != nullptr;
  }
  // The queued popup with this title (a key), or null.
  static const _POPUP* popup(const std::string& title) {
    for (const _POPUP& p : __popUpList)
      if (title == p.title) return &p;
    return nullptr;
  }

  // In a language without Hangul, a visible label that shows Hangul is a text key without its
  // translation.
  static void ExpectNoKoreanLabels(const std::string& screen) {
    auto isLabel = [](engine::Node* n) { return dynamic_cast<engine::Label*>(n) != nullptr; };
    for (engine::Node* n : engine::testing::collectNodes(engine::Director::instance().getRunningScene(), isLabel)) {
      std::string text;
      bool shown = true;
      for (engine::Node* p = n; p; p = p->getParent()) shown = shown && p->isVisible();
      if (!shown || !engine::testing::readText(n, &text)) continue;
      for (size_t i = 0; i + 2 < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xEA && c <= 0xED) {
          ADD_FAILURE() << screen << ": untranslated text \"" << text << "\"";
          break;
        }
      }
    }
  }

  // The game clock reads `sec` (plus a fraction that keeps it inside that second).
  static void SetNow(int32_t sec) {
    engine::Clock::setOffsetMs(0);
    engine::Clock::holdAt(static_cast<int64_t>(sec) * 1000 + 100);
  }

  std::vector<bool> saves;
};
