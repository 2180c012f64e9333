/*
 * These helpers sit between the fleet screens and their layout trees. Lookups go through At, and
 * the typed versions add a dynamic_cast, so a missing path or a node of another class gives null
 * and the setters then quietly do nothing. Screens are opened by registry name, with a toast when
 * that fails; the port screen falls back to a placeholder scene instead.
 */
#include "screens/ships/ship_screen_util.h"

#include <cstdarg>
#include <cstdio>

#include "economy/play_record.h"
#include "engine/scroll_view.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

namespace ships {

engine::Node* At(engine::Node* root, const std::string& path) {
  return root ? engine::findLayoutNode(root, path) : nullptr;
}

engine::Label* LabelAt(engine::Node* root, const std::string& path) {
  return dynamic_cast<engine::Label*>(At(root, path));
}

engine::Sprite* SpriteAt(engine::Node* root, const std::string& path) {
  return dynamic_cast<engine::Sprite*>(At(root, path));
}

void Show(engine::Node* root, const std::string& path, bool visible) {
  if (engine::Node* n = At(root, path)) n->setVisible(visible);
}

void SetText(engine::Node* root, const std::string& path, const std::string& text) {
  if (engine::Label* l = LabelAt(root, path)) l->setString(text);
}

void SetTextColor(engine::Node* root, const std::string& path, engine::Color3B color) {
  if (engine::Label* l = LabelAt(root, path)) l->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
}

void OutlineLabel(engine::Label* label) {
  if (!label) return;
  StyleOutlinedText(label);
}

bool SetFrame(engine::Sprite* sprite, const std::string& frame) {
  if (!sprite || frame.empty() || !engine::SpriteFrameCache::instance().hasSpriteFrame(frame)) return false;
  sprite->setSpriteFrame(frame);
  return true;
}

// A `which` outside 0..count-1 hides all the tagged children; tags with no child are skipped.
void ShowOnly(engine::Node* node, int which, int count) {
  if (!node) return;
  for (int i = 0; i < count; ++i)
    if (engine::Node* c = node->getChildByTag(i)) c->setVisible(i == which);
}

std::string Format(const char* format, ...) {
  // Output longer than 1023 bytes is cut off, since vsnprintf keeps the last byte for the
  // terminator.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool PushOrToast(const std::string& className, int arg) {
  if (PushScreen(className, arg)) return true;
  OpenToast("준비 중입니다.");
  return false;
}

bool ReplaceOrToast(const std::string& className, int arg) {
  if (ReplaceWithScreen(className, arg)) return true;
  OpenToast("준비 중입니다.");
  return false;
}

_PORTDB* CataloguePort(int id) {
  _PORTDB* p = GetPortData(id);
  // The record must carry the id that was asked for, so a lookup that yields some other record
  // counts as no port, and so does id 0 or below.
  return p && id > 0 && p->id == id ? p : nullptr;
}

void OpenShop(int page) { PushOrToast(kCommunityScreen, page); }

void ReplaceWithCurrentPortOrSea() {
  // Port rank 0 means the current ship is at sea.
  if (rm.portRank == 0) {
    ReplaceOrToast(kSailScreen, rm.myShipID);
    return;
  }
  // The port screen's stand-in keeps the game going while the real one is not in the build.
  if (!ReplaceWithScreen(kPortScreen, rm.portRank))
    engine::Director::instance().replaceScene(MakePortScene(rm.portRank));
}

float FitListUnderBanner(engine::Node* screen, engine::ScrollView* list, float banner, float height) {
  if (engine::Node* title = At(screen, "0/2")) title->setPositionY(title->getPositionY() - banner);
  if (!list) return height;
  list->setPositionY(list->getPositionY() - banner);
  list->getContainer()->removeAllChildren();
  // Reads the position already lowered above: a view 700 high at y 200 with a banner of 60 moves
  // to 140 and becomes 790 high. A second call would shift title and list again, so callers run
  // this once per screen.
  height = list->getViewSize().height + list->getPositionY() - 50;
  list->setViewSize(engine::Size(list->getViewSize().width, height));
  return height;
}

}  // namespace ships
