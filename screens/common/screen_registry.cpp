/*
 * Maps class names to factories, so one screen can open another by name without including its
 * header. Full scenes and overlay nodes live in two separate maps, and a name may be in both. The
 * opening calls return false when nothing could be made, which lets the caller fall back.
 */
#include "screens/common/screen_registry.h"

#include <map>
#include <utility>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

std::map<std::string, ScreenFactory>& Registry() {
  // Built on first use, so registering during static initialization does not depend on the order
  // of source files.
  static std::map<std::string, ScreenFactory> registry;
  return registry;
}

std::map<std::string, OverlayFactory>& Overlays() {
  static std::map<std::string, OverlayFactory> overlays;
  return overlays;
}

}  // namespace

void RegisterScreen(const std::string& className, ScreenFactory factory) {
  // Registering a name again replaces its factory.
  Registry()[className] = std::move(factory);
}

bool IsScreenRegistered(const std::string& className) {
  return Registry().count(className) != 0;
}

engine::RefPtr<engine::Scene> MakeScreen(const std::string& className, int arg) {
  auto it = Registry().find(className);
  // An entry may hold an empty factory, so it is tested before the call.
  if (it == Registry().end() || !it->second) return nullptr;
  return it->second(arg);
}

bool ReplaceWithScreen(const std::string& className, int arg) {
  engine::RefPtr<engine::Scene> scene = MakeScreen(className, arg);
  if (!scene) return false;
  engine::Director::instance().replaceScene(scene);
  return true;
}

bool PushScreen(const std::string& className, int arg) {
  engine::RefPtr<engine::Scene> scene = MakeScreen(className, arg);
  if (!scene) return false;
  engine::Director::instance().pushScene(scene);
  return true;
}

void RegisterOverlay(const std::string& className, OverlayFactory factory) {
  Overlays()[className] = std::move(factory);
}

bool IsOverlayRegistered(const std::string& className) {
  return Overlays().count(className) != 0;
}

bool AddOverlay(const std::string& className, engine::Node* parent, int arg) {
  if (!parent) return false;
  auto it = Overlays().find(className);
  if (it == Overlays().end() || !it->second) return false;
  engine::RefPtr<engine::Node> overlay = it->second(arg);
  if (!overlay) return false;
  parent->addChild(overlay);
  return true;
}

bool OpenOverScreen(const std::string& className, engine::Node* parent, int arg, int tag) {
  auto it = Overlays().find(className);
  // With no parent or no overlay factory, the name is tried as a full screen instead. A factory
  // that returns null ends in false, without that second try.
  if (!parent || it == Overlays().end() || !it->second) return PushScreen(className, arg);
  engine::RefPtr<engine::Node> overlay = it->second(arg);
  if (!overlay) return false;
  // Beside the screen in its scene, where a panel pushed on its own lies in a scene of its own:
  // the two are addressed alike.
  engine::Node* scene = parent->getParent() ? parent->getParent() : parent;
  // At z 100 the panel lies above the 99 a popup normally gets, which is why UpdatePopup looks at
  // the siblings' z order.
  scene->addChild(overlay, 100, tag);
  return true;
}

void ResetScreenRegistry() {
  Registry().clear();
  Overlays().clear();
}
