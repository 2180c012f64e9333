/*
 * Finds nodes by tag path and quietly does nothing when one is absent, and opens other screens
 * with a toast as the fallback. The key of the last toast stays in a file-local string, so a check
 * can read what the player was told until it is cleared.
 */
#include "screens/voyage/voyage_common.h"

#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/node.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "world/port_db.h"

namespace {

std::string g_lastToast;

}  // namespace

std::string VoyagePortName(int portId) {
  const _PORTDB* db = GetPortData(portId);
  return db ? std::string(GetLocalString(db->name)) : std::string();
}

void SetVoyageLabel(engine::Node* root, const char* path, const std::string& text) {
  if (auto* label = engine::findLayoutNode<engine::Label>(root, path)) label->setString(text);
}

void SetVoyageVisible(engine::Node* root, const char* path, bool visible) {
  if (engine::Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

void AddVoyageSheets() {
  for (const char* sheet : {"textures/ui.plist", "textures/icons.plist", "textures/worldmapUI.plist",
                            "textures/seaobject.plist", "textures/numbers.plist"})
    M_AddSpriteFramesWithFile(sheet);
}

void VoyageToast(const char* key) {
  // The key itself is kept, not its translation, and null is kept as an empty string.
  g_lastToast = key ? key : "";
  OpenToast(key);
}

const std::string& LastVoyageToast() { return g_lastToast; }
void ClearLastVoyageToast() { g_lastToast.clear(); }

void PushVoyageScreen(const char* className, int arg) {
  // A false result from PushScreen leads to the toast.
  if (PushScreen(className, arg)) return;
  VoyageToast("준비 중인 화면입니다.");
}

void OpenVoyageShop(int page) { PushVoyageScreen("GameCommunityScene", page); }
