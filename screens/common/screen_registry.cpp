#include "screens/common/screen_registry.h"

#include <map>
#include <utility>

#include "engine/director.h"
#include "engine/scene.h"

namespace {

std::map<std::string, ScreenFactory>& Registry() {
  static std::map<std::string, ScreenFactory> registry;
  return registry;
}

}  // namespace

void RegisterScreen(const std::string& className, ScreenFactory factory) {
  Registry()[className] = std::move(factory);
}

bool IsScreenRegistered(const std::string& className) {
  return Registry().count(className) != 0;
}

engine::RefPtr<engine::Scene> MakeScreen(const std::string& className, int arg) {
  auto it = Registry().find(className);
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

void ResetScreenRegistry() { Registry().clear(); }
