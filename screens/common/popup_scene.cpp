/*
 * Shows one popup request and carries the player's answer back to a screen. The layout reader
 * creates the object, setRequest stores a copy of the request, and onEnter fills the labels,
 * panels and picture from it and installs the listeners that make the popup modal. Button handlers
 * report the answer first and then call close(), which takes the request off the queue and the
 * node off its parent; update() ends a popup whose time has run out. g_onScreen tells the queue
 * whether a popup is showing.
 */
#include "screens/common/popup_scene.h"

#include "engine/control_button.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_scene.h"
#include "screens/common/online_hooks.h"
#include "world/skill_hooks.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Holds no reference. close(), onExit() and the destructor clear it, but just when it still points
// at the popup concerned, so one that leaves late does not erase its successor.
PopupScene* g_onScreen = nullptr;

// Declares what the code below relies on in the layout. Paths are chains of tags: "0/3/9" is the
// child tagged 9 of the child tagged 3 of the child tagged 0.
const engine::LayoutContractRegistration kPopupContract({
    .file = "scenes/LayerPopup.ccbi",
    .owner = "PopupScene",
    .rootClass = kPopupSceneClass,
    .nodes = {{"0", "any"},
              {"0/1", "label"},
              {"0/2/9", "label"},
              {"0/3/9", "label"},
              {"0/3/0", "any"},
              {"0/3/1", "any"},
              {"0/3/2", "any"},
              {"0/3/3", "any"},
              {"0/3/4", "any"},
              {"0/20", "any"},
              {"0/20/0", "label"},
              {"0/20/1", "label"},
              {"0/30", "any"},
              {"0/30/0", "text"},
              {"0/30/10", "any"},
              {"0/30/11", "any"},
              {"0/30/12", "any"},
              {"0/40", "button"},
              {"0/41", "button"},
              {"0/42", "button"},
              {"0/43", "button"},
              {"1000", "sprite"}},
    .callbacks = {"KEY_POPUP_OK", "KEY_POPUP_CLOSE", "KEY_POPUP_SHARE"},
    .sequences = {"select", "share"},
});

void setLabel(Node* root, const char* path, const std::string& text) {
  if (auto* l = engine::findLayoutNode<engine::Label>(root, path)) l->setString(text);
}

void showNode(Node* root, const char* path, bool visible) {
  if (Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

// The secretary's look: the request's model, else the secretary at work, else the one the
// new game was started with.
int popupModel(int model) {
  if (model > 0) return model;
  int m = GetSecretaryModel();
  if (m <= 0) m = int(rm.mySecret);
  // The final 1 keeps the number positive when neither source names a model, since it becomes part
  // of the picture's file name.
  return m > 0 ? m : 1;
}

}  // namespace

RefPtr<PopupScene> PopupScene::create() {
  RefPtr<PopupScene> p(new PopupScene());
  return p->init() ? p : nullptr;
}

namespace {

// The visible button of a popup that confirms it (OK, the celebrations' OK, the gift box's);
// the close button when a popup has nothing else. True when one was pressed.
bool PressConfirmButton(Node* popup) {
  static const char* const kConfirm[] = {"KEY_POPUP_OK", "KEY_LEVELUP_OK", "KEY_GRADEUP_OK",
                                         "press_GiftBox_OK", "KEY_POPUP_CLOSE"};
  // The whole tree is searched for one name before the next is tried, so a visible OK button wins
  // over a close button wherever they stand.
  for (const char* name : kConfirm) {
    std::vector<Node*> stack{popup};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      // Skipping a hidden node skips its children too, so a button inside a hidden panel cannot be
      // pressed by Enter.
      if (!n->isVisible()) continue;
      if (auto* b = dynamic_cast<engine::ControlButton*>(n))
        if (b->getCallbackName() == name && b->activate()) return true;
      for (const auto& c : n->getChildren()) stack.push_back(c.get());
    }
  }
  return false;
}

}  // namespace

PopupScene::~PopupScene() {
  if (g_onScreen == this) g_onScreen = nullptr;
}

bool PopupScene::init() {
  if (!engine::Layer::init()) return false;
  auto bind = [this](const char* name, void (PopupScene::*fn)(Node*, int)) {
    bindLayoutCallback(name, [this, fn](Node* sender, int event) { (this->*fn)(sender, event); });
  };
  bind("KEY_POPUP_OK", &PopupScene::KEY_POPUP_OK);
  bind("KEY_POPUP_CLOSE", &PopupScene::KEY_POPUP_CLOSE);
  bind("press_Back", &PopupScene::KEY_POPUP_CLOSE);
  bind("KEY_POPUP_SHARE", &PopupScene::KEY_POPUP_SHARE);
  bind("KEY_LEVELUP_OK", &PopupScene::KEY_LEVELUP_OK);
  bind("KEY_GRADEUP_OK", &PopupScene::KEY_GRADEUP_OK);
  bind("press_GiftBox_OK", &PopupScene::press_GiftBox_OK);
  return true;
}

RefPtr<PopupScene> PopupScene::load(const std::string& file) {
  engine::LayoutReader reader;
  // Makes a root of this class name in the file come out as a PopupScene.
  reader.addLoader(kPopupSceneClass, engine::LayoutLoaderFor<PopupScene>::loader());
  return engine::refCast<PopupScene>(reader.load(file));
}

RefPtr<PopupScene> PopupScene::scene() { return load("scenes/LayerPopup.ccbi"); }

RefPtr<PopupScene> PopupScene::scene(const char* title, const char* message, int remaining) {
  RefPtr<PopupScene> p = scene();
  if (!p) return nullptr;
  _POPUP r = MakePopupRequest();
  CopyPopupText(r.title, title);
  CopyPopupText(r.message, message);
  r.icon = -1;
  // The request stores an end time, not a duration: 30 seconds asked for at time 1000 gives 1030.
  // With remaining at 0 or below, expiry stays 0 and there is no countdown. The serial stays 0 as
  // well, so closing this popup removes nothing from the queue.
  if (remaining > 0) r.expiry = AddClamped(M_GetCurrentTimeSec(), remaining);
  p->setRequest(r);
  return p;
}

RefPtr<PopupScene> PopupScene::fromRequest(const _POPUP& request) {
  RefPtr<PopupScene> p = scene();
  if (p) p->setRequest(request);
  return p;
}

PopupScene* PopupScene::sharedScene() { return g_onScreen; }

// Can run before the popup is on screen; onEnter calls it again because the animation sequences
// may have changed which panel shows. Icon 2 shows the framed panel with the child tagged 2 and
// hides its other icons.
void PopupScene::setRequest(const _POPUP& request) {
  request_ = request;
  // The framed panel with one icon, or the plain panel.
  const bool framed = request_.icon >= 0;
  if (Node* plain = getChildByTag(popup_layout::kPanel)) {
    if (Node* p = plain->getChildByTag(popup_layout::kPlain)) p->setVisible(!framed);
    if (Node* f = plain->getChildByTag(popup_layout::kFramed)) {
      f->setVisible(framed);
      for (int i = 0; i <= 4; ++i)
        if (Node* icon = f->getChildByTag(i)) icon->setVisible(i == request_.icon);
    }
  }
}

int PopupScene::remainingSec() const {
  if (request_.expiry <= 0) return 0;
  // Subtracts in 64 bits so that the difference cannot overflow. Expiry 1030 at time 1000 gives
  // 30, and from 1030 on gives 0. No countdown also gives 0, so update() tests expiry before it
  // trusts this result.
  const int64_t left = int64_t(request_.expiry) - M_GetCurrentTimeSec();
  return left > 0 ? int(left) : 0;
}

void PopupScene::onEnter() {
  engine::Layer::onEnter();
  g_onScreen = this;
  closed_ = false;
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(this);
  // Cover the whole screen whatever the parent's own offset.
  if (Node* parent = getParent()) setPosition(parent->convertToNodeSpace(engine::Vec2(0, 0)));

  // A popup asked for without a title still names itself in its title bar.
  setLabel(this, "0/1", request_.title[0] ? request_.title : "알림");
  // Both panels get the text, since the icon decides later which one shows. An empty message
  // leaves the layout's own text in place.
  if (request_.message[0]) {
    setLabel(this, "0/2/9", request_.message);
    setLabel(this, "0/3/9", request_.message);
  }
  auto* manager = engine::LayoutAnimationManager::of(this);
  if (manager && request_.isShare) manager->runSequence("share");
  if (manager && request_.type != 0) manager->runSequence("select");
  // The two sequences each reset what the other shows; the request decides in the end.
  showNode(this, "0/40", request_.type == 0);
  showNode(this, "0/41", request_.type != 0);
  showNode(this, "0/42", request_.type != 0);
  showNode(this, "0/43", request_.isShare);
  setRequest(request_);

  refreshTime();
  // The subtitle borrows the caption label of the time panel, so a running countdown takes
  // precedence. This must follow refreshTime(), which hides the panel when no time is left.
  if (remainingSec() <= 0 && request_.subtitle[0]) {
    showNode(this, "0/20", true);
    setLabel(this, "0/20/0", request_.subtitle);
    showNode(this, "0/20/1", false);
  }
  if (Node* price = engine::findLayoutNode(this, "0/30")) {
    price->setVisible(request_.cost > 0);
    if (request_.cost > 0) {
      if (auto* text = dynamic_cast<engine::LabelProtocol*>(price->getChildByTag(0)))
        text->setString(M_ItoCost(request_.cost));
      for (int tag = 10; tag <= 12; ++tag)
        if (Node* icon = price->getChildByTag(tag)) icon->setVisible(tag - 10 == request_.costType);
    }
  }
  if (auto* picture = dynamic_cast<engine::Sprite*>(getChildByTag(popup_layout::kPicture))) {
    char name[64];
    std::snprintf(name, sizeof name, "textures/secrytary/style_%d.png", popupModel(request_.model));
    if (RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(name))
      picture->setTexture(tex);
  }

  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  blocker_ = engine::EventListenerTouchOneByOne::create();
  blocker_->setSwallowTouches(true);
  // Returning true claims the touch, and swallowing then keeps it from listeners further down.
  blocker_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  events.addEventListenerWithSceneGraphPriority(blocker_, this);
  keys_ = engine::EventListenerKeyboard::create();
  keys_->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::Enter) {
      // Enter confirms: the popup's own confirming button, as a tap on it would.
      event->stopPropagation();
      PressConfirmButton(this);
      return;
    }
    if (key != engine::KeyCode::Back) return;
    event->stopPropagation();
    KEY_POPUP_CLOSE(this, 1);
  };
  keys_->onKeyPressed = [](engine::KeyCode key, engine::Event* event) {
    // The press is stopped as well as the release, or the screen beneath would still hear half of
    // the keystroke.
    if (key == engine::KeyCode::Back || key == engine::KeyCode::Enter) event->stopPropagation();
  };
  events.addEventListenerWithSceneGraphPriority(keys_, this);

  M_PlayEffect("sound/effect/knockknock");
  // Comes after the labels are filled, since the title and message may be localization keys.
  GameScene::translateLabelAll(this);
  scheduleUpdate();
}

void PopupScene::onExit() {
  if (g_onScreen == this) g_onScreen = nullptr;
  // The target is the node we are shown on (or its screen), which holds us as a child: off
  // the screen the reference would keep the two alive for each other.
  request_.target = nullptr;
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  if (blocker_) events.removeEventListener(blocker_.get());
  if (keys_) events.removeEventListener(keys_.get());
  blocker_ = nullptr;
  keys_ = nullptr;
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  engine::Layer::onExit();
  engine::TextureCache::instance().removeUnusedTextures();
}

void PopupScene::refreshTime() {
  const int left = remainingSec();
  showNode(this, "0/20", left > 0);
  if (left > 0) {
    showNode(this, "0/20/1", true);
    setLabel(this, "0/20/0", GetLocalString("남은 시간"));
    setLabel(this, "0/20/1", M_GetTimeString(left));
  }
}

void PopupScene::update(float) {
  if (closed_ || request_.expiry <= 0) return;
  if (remainingSec() > 0) {
    refreshTime();
    return;
  }
  // Time running out is not an answer: neither doPopupOK nor doPopupNO is called, even for a
  // question.
  close();
}

void PopupScene::completedAnimationSequenceNamed(const std::string&) {}

GameScene* PopupScene::answerScreen() const { return GameScene::screenOf(getParent()); }

void PopupScene::close() {
  if (closed_) return;
  closed_ = true;
  // Removal from the parent may drop the last reference, so this one keeps the object alive until
  // the function returns. The request goes first; left in the list, it would be shown again by
  // UpdatePopup.
  RefPtr<PopupScene> keep(this);
  RemovePopupBySerial(request_.serial);
  if (g_onScreen == this) g_onScreen = nullptr;
  removeFromParent();
}

void PopupScene::KEY_POPUP_OK(Node*, int) {
  if (closed_) return;
  RefPtr<PopupScene> keep(this);
  M_PlayEffect("sound/effect/button");
  // The answer must come before close(), because answerScreen() starts from the parent and close()
  // detaches the popup. A popup opened inside doPopupOK queues behind this one, whose request is
  // still in the list.
  if (request_.type != 0)
    if (GameScene* screen = answerScreen()) screen->doPopupOK(request_.type);
  close();
}

void PopupScene::KEY_POPUP_CLOSE(Node*, int) {
  if (closed_) return;
  RefPtr<PopupScene> keep(this);
  M_PlayEffect("sound/effect/button");
  // A notice has type 0 and just closes; a question reports the refusal to the screen it was added
  // to.
  if (request_.type != 0)
    if (GameScene* screen = answerScreen()) screen->doPopupNO(request_.type);
  close();
}

void PopupScene::KEY_POPUP_SHARE(Node* sender, int event) {
  if (closed_) return;
  // Without a login the tap starts one and leaves the popup open, so the player can press share
  // again.
  if (!online::FbIsLogin()) {
    M_PlayEffect("sound/effect/button");
    online::FbLogin();
    return;
  }
  // The share carries its own title and message; a share without them sends the popup's
  // texts as the player reads them, never a text key.
  const _POPUPSHARE& s = request_.share;
  const std::string title(s.title, strnlen(s.title, sizeof s.title));
  const std::string message(s.message, strnlen(s.message, sizeof s.message));
  online::FbDoShare(title.empty() ? GetLocalString(request_.title) : title,
                    message.empty() ? GetLocalString(request_.message) : message, s.link, s.picture,
                    s.rewardGold, s.rewardStars);
  // Sharing ends through the close handler, so a popup that is also a question gets doPopupNO.
  KEY_POPUP_CLOSE(sender, event);
}

void PopupScene::KEY_LEVELUP_OK(Node* sender, int event) {
  if (closed_) return;
  // This closes the popup and may release the last reference, so no member may be used after it
  // returns.
  KEY_GRADEUP_OK(sender, event);
  ShowNewShip(true);
}

void PopupScene::KEY_GRADEUP_OK(Node*, int) {
  if (closed_) return;
  RefPtr<PopupScene> keep(this);
  M_PlayEffect("sound/effect/buy");
  // The request's own target comes first and is answered even for type 0. Without one, the screen
  // the popup was added to is told, but just for a non-zero type.
  if (GameScene* target = GameScene::screenOf(request_.target.get())) {
    target->doPopupOK(request_.type);
  } else if (request_.type != 0) {
    if (GameScene* screen = answerScreen()) screen->doPopupOK(request_.type);
  }
  close();
}

// Closes without an answer to any screen, whatever the type.
void PopupScene::press_GiftBox_OK(Node*, int) {
  if (closed_) return;
  M_PlayEffect("sound/effect/buy");
  close();
}
