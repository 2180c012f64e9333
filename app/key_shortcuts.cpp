/*
 * Turns a released key into a press of a button already on the screen, and shows a panel listing
 * the keys. One table drives both: PressShortcut searches the screen for the button with the
 * entry's callback name, and KeyHelp lists an entry only if the same search finds its button.
 * g_help is the shared state, set when the panel enters the scene and cleared when it leaves.
 * While it is set, shortcuts are ignored and Tab focus stays in the panel. InstallKeyShortcuts
 * connects all this to the event dispatcher and the key focus.
 */
#include "app/key_shortcuts.h"

#include <string>
#include <vector>

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/key_focus.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/away_ledger_panel.h"
#include "screens/common/game_hooks.h"
#include "screens/common/modal_input.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/community/community_desktop_options.h"
#include "screens/community/community_scene.h"
#include "screens/port/port_scene.h"
#include "screens/world/world_scene.h"

namespace app {

namespace {

using engine::KeyCode;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;

constexpr int kHelpTag = 7400;
// Null unless the help is in a scene. It holds no reference, so onExit must clear it before the
// node can go away.
Node* g_help = nullptr;

// The main screen that shortcuts act on: the world map or the port screen, with nothing
// modal over it.
engine::Node* ShortcutScreen() {
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (!running || PopupScene::sharedScene() || GameCommunityScene::sharedScene() ||
      IsTutorialStepRunning() || GetAwayLedgerPanel())
    return nullptr;
  // Looks at the scene's direct children only. A paused screen, or one with touch off, is passed
  // over, so a key cannot act where a tap would be refused.
  for (const auto& child : running->getChildren()) {
    auto* screen = dynamic_cast<GameScene*>(child.get());
    if (!screen || screen->isScenePaused() || !screen->isTouchEnabled()) continue;
    if (dynamic_cast<GameWorldScene*>(screen) || dynamic_cast<GamePortScene*>(screen))
      return screen;
  }
  return nullptr;
}

// Searches depth first and returns the first match. A hidden node ends the search of its whole
// subtree, while a disabled button is merely passed over, so a usable one with the same callback
// can still be found further on.
engine::ControlButton* FindButton(Node* root, const std::string& callback) {
  if (!root || !root->isVisible()) return nullptr;
  if (auto* b = dynamic_cast<engine::ControlButton*>(root))
    if (b->getCallbackName() == callback && b->isEnabled()) return b;
  for (const auto& c : root->getChildren())
    if (engine::ControlButton* b = FindButton(c.get(), callback)) return b;
  return nullptr;
}

// Anchored at the middle of the left edge, so labels of different lengths line up in a column when
// given the same x.
RefPtr<engine::Label> HelpLabel(const std::string& text, float size, engine::Color3B color) {
  RefPtr<engine::Label> l = engine::Label::create(text, "", size);
  l->setAnchorPoint(Vec2(0, 0.5f));
  l->setColor(color);
  return l;
}

// The help: the shortcuts this screen has, then the keys every screen has.
class KeyHelp : public Node {
 public:
  // The screen is read during build and not kept, so the list is a snapshot: a button enabled
  // later appears when the help is next opened.
  static RefPtr<KeyHelp> create(Node* screen) {
    RefPtr<KeyHelp> h(new KeyHelp());
    h->build(screen);
    return h;
  }
  void onEnter() override {
    Node::onEnter();
    g_help = this;
    // In front of the screen: a tap anywhere, Esc and Enter close the help and go no further.
    input_.attach(this, this, {.close = [this] { close(); }, .tapped = [this] { close(); }});
  }
  void onExit() override {
    input_.detach();
    // The test keeps a panel that is leaving from clearing the pointer of another that has already
    // taken its place.
    if (g_help == this) g_help = nullptr;
    Node::onExit();
  }
  void close() {
    // Removal may release the last other reference, and this one keeps the object alive until the
    // method returns.
    RefPtr<Node> keep(this);
    removeFromParent();
  }

 private:
  void build(Node* screen) {
    setTag(kHelpTag);
    struct Row {
      std::string key, text;
    };
    std::vector<Row> rows;
    // Without a screen, as when a popup is open, only the general keys below are listed.
    if (screen)
      for (const KeyShortcut& s : MainScreenShortcuts())
        if (FindButton(screen, s.callback)) rows.push_back({s.keyName, GetLocalString(s.text)});
    rows.push_back({"Esc", GetLocalString("뒤로")});
    rows.push_back({"Enter", GetLocalString("팝업 확인")});
    rows.push_back({"Tab, Shift+Tab", GetLocalString("버튼 선택")});
    rows.push_back({"F11, Alt+Enter", GetLocalString("전체 화면")});
    rows.push_back({"↑ ↓ PgUp PgDn", GetLocalString("목록 스크롤")});
    if (screen && dynamic_cast<GameWorldScene*>(screen)) {
      rows.push_back({GetLocalString("오른쪽 드래그"), GetLocalString("지도 이동")});
      rows.push_back({GetLocalString("휠"), GetLocalString("지도 확대/축소")});
    }
    rows.push_back({"F1, ?", GetLocalString("단축키")});

    // 90 units go to the title area and 34 to each row. Ten rows give a height of 430, with the
    // first row at y 340 and the last at 34; that bottom gap is the same for any number of rows.
    const float rowH = 34, w = 720, h = 90 + rowH * float(rows.size());
    RefPtr<engine::LayerColor> dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), scrWidth, scrHeight);
    addChild(dim);
    RefPtr<engine::Scale9Sprite> panel = engine::Scale9Sprite::create("ui_popup.png", engine::Rect(40, 40, 48, 48));
    panel->setContentSize(engine::Size(w, h));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(scrCx, scrCy);
    addChild(panel);
    RefPtr<engine::Label> title = HelpLabel(GetLocalString("단축키"), 28, engine::Color3B(40, 52, 72));
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(w * 0.5f, h - 40);
    panel->addChild(title);
    float y = h - 90;
    for (const Row& r : rows) {
      RefPtr<engine::Label> k = HelpLabel(r.key, 21, engine::Color3B(200, 90, 20));
      k->setPosition(40, y);
      panel->addChild(k);
      RefPtr<engine::Label> t = HelpLabel(r.text, 21, engine::Color3B(40, 52, 72));
      t->setPosition(260, y);
      panel->addChild(t);
      y -= rowH;
    }
  }
  ModalInput input_;
};

RefPtr<engine::EventListenerKeyboard> g_keys;

}  // namespace

const std::vector<KeyShortcut>& MainScreenShortcuts() {
  // Key 4 stands twice because the ranking button has two callback names. Entries sharing a key
  // are tried in this order.
  static const std::vector<KeyShortcut> shortcuts = {
      {KeyCode::Num1, "1", "press_ShipList", "배 목록"},
      {KeyCode::Num2, "2", "press_Employee", "직원"},
      {KeyCode::Num3, "3", "press_Finance", "재무"},
      {KeyCode::Num4, "4", "press_Rank", "랭킹"},
      {KeyCode::Num4, "4", "press_PortRank", "랭킹"},
      {KeyCode::Num5, "5", "press_Shop", "상점"},
      {KeyCode::Num6, "6", "press_Talk", "토크"},
      {KeyCode::L, "L", "press_Load", "화물 적재"},
      {KeyCode::I, "I", "press_PortInfo", "항구 정보"},
      {KeyCode::M, "M", "press_WorldMap", "세계 지도"},
  };
  return shortcuts;
}

bool PressShortcut(Node* screen, KeyCode key) {
  if (!screen) return false;
  for (const KeyShortcut& s : MainScreenShortcuts()) {
    if (s.key != key) continue;
    // A missing button lets the loop go on to the next entry with this key: for 4, press_Rank and
    // then press_PortRank. Once a button is found, the answer of activate() is final, even if it
    // is false.
    if (engine::ControlButton* b = FindButton(screen, s.callback)) return b->activate();
  }
  return false;
}

Node* GetKeyHelp() { return g_help; }

Node* ToggleKeyHelp() {
  if (g_help) {
    RefPtr<Node> keep(g_help);
    g_help->removeFromParent();
    return nullptr;
  }
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (!running) return nullptr;
  // The screen is looked up before the help is added. g_help is not set here but in the panel's
  // onEnter.
  RefPtr<KeyHelp> help = KeyHelp::create(ShortcutScreen());
  running->addChild(help, 5000);
  return help.get();
}

void InstallKeyShortcuts() {
  engine::EventDispatcher& ev = engine::Director::instance().getEventDispatcher();
  // Drops the listener of an earlier call. With two in place, one F1 could open the help and close
  // it again.
  if (g_keys) ev.removeEventListener(g_keys.get());
  g_keys = engine::EventListenerKeyboard::create();
  // After the screens and popups: a key they took (Esc, Enter, typing) never gets here.
  g_keys->onKeyReleased = [](KeyCode key, engine::Event* e) {
    if (engine::Director::instance().isTextInputActive()) return;
    // Tested before the g_help check below, so the same key also closes an open help.
    if (key == KeyCode::F1 || key == KeyCode::Question) {
      ToggleKeyHelp();
      e->stopPropagation();
      return;
    }
    if (g_help) return;
    PressShortcut(ShortcutScreen(), key);
  };
  ev.addEventListenerWithFixedPriority(g_keys, 10);

  // Tab reaches the buttons of whatever is in front: the key help, a popup, the display and
  // sound panel, the community panel, else the screen.
  engine::KeyFocus& focus = engine::KeyFocus::instance();
  // The first one present wins, so the order decides: with a popup over the community screen, Tab
  // moves among the popup's buttons. The running scene is the fallback and may be null.
  focus.setRootProvider([]() -> Node* {
    if (g_help) return g_help;
    if (Node* ledger = GetAwayLedgerPanel()) return ledger;
    if (PopupScene* p = PopupScene::sharedScene()) return p;
    if (Node* panel = GetDesktopOptionsPanel()) return panel;
    if (GameCommunityScene* c = GameCommunityScene::sharedScene()) return c;
    return engine::Director::instance().getRunningScene();
  });
  focus.install();
}

}  // namespace app
