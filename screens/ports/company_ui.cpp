/*
 * Finds nodes in a loaded layout by tag path and fills them with text, colours, sprite frames or
 * image files, and passes requests for the shop, the resource bar and row touches on to the shared
 * screen code. A missing node is tolerated and the layout stays as it was, so a mistyped path goes
 * unnoticed unless the caller checks the returned bool. Sprite frames have to be in the cache
 * beforehand, which is what AddCompanySheets is for, while pictures are loaded by file name when
 * asked for.
 */
#include "screens/ports/company_ui.h"

#include "economy/currency.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "engine/director.h"
#include "engine/scroll_view.h"
#include "screens/common/game_scene.h"
#include "screens/common/scroll_touch.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/common/text_style.h"

// One instance serves the whole program and lives from the first call on. Callers get a reference,
// so a hook is bound by assigning to its field.
CompanyHooks& GetCompanyHooks() {
  static CompanyHooks hooks;
  return hooks;
}

// Assigning a fresh struct empties every hook. Calling an empty std::function throws, so test a
// hook before using it.
void ResetCompanyHooks() { GetCompanyHooks() = CompanyHooks(); }

void OpenShopPage(int page) {
  if (PushScreen("GameCommunityScene", page)) return;
  OpenToast("상점은 아직 준비 중입니다.");
}

bool SetLabelAt(engine::Node* root, const std::string& path, const std::string& text) {
  auto* label = engine::findLayoutNode<engine::Label>(root, path);
  if (!label) return false;
  label->setString(text);
  return true;
}

bool SetLabelAt(engine::Node* root, const std::string& path, const std::string& text,
                engine::Color3B color) {
  auto* label = engine::findLayoutNode<engine::Label>(root, path);
  if (!label) return false;
  label->setString(text);
  label->setColor(color);
  return true;
}

void StyleNameLabel(engine::Label* label) {
  if (!label) return;
  StyleOutlinedText(label);
}

bool IsFrameCached(const std::string& frame) {
  return engine::SpriteFrameCache::instance().getSpriteFrameByName(frame) != nullptr;
}

bool SetFrameAt(engine::Node* root, const std::string& path, const std::string& frame) {
  auto* sprite = engine::findLayoutNode<engine::Sprite>(root, path);
  if (!sprite || !IsFrameCached(frame)) return false;
  sprite->setSpriteFrame(frame);
  return true;
}

bool SetPictureAt(engine::Node* root, const std::string& path, const std::string& file) {
  auto* sprite = engine::findLayoutNode<engine::Sprite>(root, path);
  // The sprite is looked up before the file, so a wrong path costs no texture load.
  if (!sprite) return false;
  engine::RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(file);
  if (!tex) return false;
  sprite->setTexture(tex);
  return true;
}

void SetVisibleAt(engine::Node* root, const std::string& path, bool visible) {
  if (engine::Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

void ShowResourceBar(engine::Node* bar, bool atOnce) {
  if (!bar) return;
  // Without atOnce the labels keep their present text here and only UpdateResourceUI is told about
  // the bar.
  if (atOnce) {
    SetLabelAt(bar, "0/0/100", M_ItoCost(GetGold()));
    SetLabelAt(bar, "0/1/101", M_ItoCost(GetCristal()));
    SetLabelAt(bar, "0/2/102", M_ItoA(int(rm.level)));
  }
  UpdateResourceUI(bar, atOnce);
}

void AddCompanySheets() {
  for (const char* sheet : {"textures/ui.plist", "textures/icons.plist", "textures/worldmapUI.plist",
                            "textures/flags.plist", "textures/secretaryFace.plist",
                            "textures/numbers.plist", "textures/ships_top.plist"})
    M_AddSpriteFramesWithFile(sheet);
}

engine::RefPtr<engine::EventListenerTouchOneByOne> ListenToRows(GameScene* screen,
                                                                engine::ScrollView* view) {
  return ForwardScrollTouches(screen, view, ScrollTouchVisibility::View);
}

void StopListeningToRows(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener) {
  StopForwardingScrollTouches(listener);
}
