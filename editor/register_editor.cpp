/*
 * Holds the process-wide editor switch, off at start, and registers the edit scene only when it is
 * on, so SetEditorEnabled(true) has to run before RegisterEditorScreens.
 */
#include "editor/editor.h"
#include "editor/world_edit_scene.h"
#include "engine/scene.h"
#include "screens/common/screen_registry.h"

namespace {

bool g_editorEnabled = false;

}  // namespace

void SetEditorEnabled(bool enabled) { g_editorEnabled = enabled; }
bool IsEditorEnabled() { return g_editorEnabled; }

void RegisterEditorScreens() {
  if (!g_editorEnabled) return;
  RegisterScreen("GameWorldEditScene", [](int) -> engine::RefPtr<engine::Scene> {
    // Switched off after registering: nothing opens.
    if (!g_editorEnabled) return nullptr;
    return GameWorldEditScene::scene();
  });
}
