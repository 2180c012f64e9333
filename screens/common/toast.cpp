/*
 * Shows a short text over the running scene and removes it after its animation. OpenToast() builds
 * the layer through make(), which loads the layout and fills the label, then adds it to the scene.
 * On entry the toast becomes the listener of its animation manager, and the completion callback
 * starts the removal.
 */
#include "screens/common/toast.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/local_text.h"

using engine::Node;
using engine::RefPtr;

namespace {

// make() looks up the same path, so change both together.
const engine::LayoutContractRegistration kToastContract({
    .file = "scenes/LayerToast.ccbi",
    .owner = "ToastScene",
    .rootClass = "ToastScene",
    .nodes = {{"#0/#0", "label"}},
});

}  // namespace

RefPtr<ToastScene> ToastScene::create() {
  RefPtr<ToastScene> t(new ToastScene());
  return t->init() ? t : nullptr;
}

bool ToastScene::init() { return engine::Layer::init(); }

RefPtr<ToastScene> ToastScene::make(const char* text) {
  engine::LayoutReader reader;
  reader.addLoader("ToastScene", engine::LayoutLoaderFor<ToastScene>::loader());
  RefPtr<ToastScene> toast = engine::refCast<ToastScene>(reader.load("scenes/LayerToast.ccbi"));
  if (!toast) return nullptr;
  if (auto* label = engine::findLayoutNode<engine::Label>(toast.get(), "#0/#0"))
    label->setString(GetLocalString(text ? text : ""));
  return toast;
}

void ToastScene::onEnter() {
  engine::Layer::onEnter();
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(this);
}

void ToastScene::onExit() {
  // Clears the listener only if it is still this toast, so one set by somebody else survives.
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  engine::Layer::onExit();
}

// The check for running actions keeps a second finished sequence from queueing a second removal.
void ToastScene::completedAnimationSequenceNamed(const std::string&) {
  // Not from inside the animation manager's own step: the removal waits for the actions.
  if (getNumberOfRunningActions() == 0) runAction(engine::RemoveSelf::create());
}

ToastScene* OpenToast(const char* text) {
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (!running) return nullptr;
  RefPtr<ToastScene> toast = ToastScene::make(text);
  if (!toast) return nullptr;
  running->addChild(toast, 100);
  // The scene holds the toast from here; the pointer is not to be kept beyond the toast's removal.
  return toast.get();
}
