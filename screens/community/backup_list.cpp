/*
 * Lists the save backups as rows in a dialog and restores one after a confirmation. One dialog
 * serves both states: asking_ is 0 while the rows show and holds the number of the chosen backup
 * while the question shows, and showRows and askRestore switch the nodes between the two. A row's
 * button leads to askRestore and the OK button to the restore, which on success leaves for the
 * logo scene.
 */
#include "screens/community/backup_list.h"

#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scale9_sprite.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "save/save_document.h"
#include "screens/common/screen_metrics.h"
#include "save/save_files.h"
#include "screens/start/logo_scene.h"
#include "screens/start/save_choice.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// The paths that findLayoutNode and setLine use below, and the callback names that init binds,
// have to agree with this list.
const engine::LayoutContractRegistration kBackupListContract({
    .file = kBackupListFile,
    .owner = "GameBackupList",
    .rootClass = "GameBackupList",
    .nodes = {{"0", "any"}, {"0/1", "label"}, {"0/2", "label"}, {"0/3", "node"}, {"0/40", "button"},
              {"0/41", "button"}},
    .callbacks = {"press_BackupRestoreOK", "press_BackupClose"},
});

constexpr const char* kFont = "";
// Marks the button on the settings page, so that a second AddBackupButton finds it and adds
// nothing.
constexpr int kBackupButtonTag = 7700;
constexpr float kRowHeight = 42.0f;

// Null when the picture or the button cannot be made. Both state pictures get the same insets; the
// pressed one is loaded by the button from its name, so it is fetched back for that.
RefPtr<engine::ControlButton> MakeButton(const std::string& title, float width, float fontSize) {
  RefPtr<engine::Scale9Sprite> back = engine::Scale9Sprite::create("ui_btn_orange.png");
  if (!back) return nullptr;
  back->setInsets(20, 20, 20, 20);
  RefPtr<engine::ControlButton> button = engine::ControlButton::create(back, title, kFont, fontSize);
  if (!button) return nullptr;
  button->setBackgroundPictureForState("ui_btn_orange_pressed.png", engine::ControlState::Highlighted);
  if (auto* pressed = dynamic_cast<engine::Scale9Sprite*>(button->getBackgroundForState(engine::ControlState::Highlighted)))
    pressed->setInsets(20, 20, 20, 20);
  button->setPreferredSize(engine::Size(width, 40));
  return button;
}

std::string RowText(const SaveSetSummary& s) {
  return DescribeSave(s) + ", " + FormatText(GetLocalString("%d ports, %d ships"), {s.ports, s.ships});
}

}  // namespace

RefPtr<GameBackupList> GameBackupList::create() {
  RefPtr<GameBackupList> d(new GameBackupList());
  return d->init() ? d : nullptr;
}

bool GameBackupList::init() {
  if (!engine::Layer::init()) return false;
  bindLayoutCallback("press_BackupRestoreOK", [this](Node* s, int e) { press_BackupRestoreOK(s, e); });
  bindLayoutCallback("press_BackupClose", [this](Node* s, int e) { press_BackupClose(s, e); });
  return true;
}

bool GameBackupList::open(Node* parent) {
  if (!parent) return false;
  RefPtr<GameBackupList> list = LoadOnlineDialog<GameBackupList>(kBackupListFile, "GameBackupList");
  if (!list) return false;
  // Over the whole screen whatever the parent's own offset.
  list->setPosition(parent->convertToNodeSpace(Vec2(0, 0)));
  parent->addChild(list, 1000);
  return true;
}

// Building the rows on entry also drops a question that was left open.
void GameBackupList::onEnter() {
  OnlineDialog::onEnter();
  showRows();
}

// Builds the list state from scratch. It is also the way back from the question, since it clears
// asking_, shows the rows again and hides OK.
void GameBackupList::showRows() {
  asking_ = 0;
  Node* rows = engine::findLayoutNode(this, "0/3");
  if (!rows) return;
  rows->removeAllChildren();
  const std::vector<std::string> sets = ListSaveBackups();
  const float top = rows->getContentSize().height;
  const float width = rows->getContentSize().width;
  // Only rows that fit whole are made, and later backups get none: a height of 210 holds five rows
  // of 42, as a sixth would need 252.
  for (size_t i = 0; i < sets.size() && (i + 1) * kRowHeight <= top; ++i) {
    const SaveSetSummary s = ReadSaveSetSummary(SaveBackupFolder(sets[i]));
    // The middle of row i, counted from the top: with a height of 210 the first lies at 189 and
    // the second at 147.
    const float y = top - (static_cast<float>(i) + 0.5f) * kRowHeight;
    const std::string text = s.whole ? RowText(s) : GetLocalString("This backup does not load");
    RefPtr<engine::Label> label = engine::Label::create(text, kFont, 19);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(Vec2(0, y));
    label->setColor(engine::Color3B(27, 42, 74));
    // Leaves 170 at the right for the button, which is 150 wide, and a gap of 20.
    label->setDimensions(width - 170, kRowHeight);
    label->setVerticalAlignment(engine::TextVAlignment::Center);
    // Labels take the even tags and buttons the odd ones, so row 2 has 4 and 5.
    rows->addChild(label, 0, static_cast<int>(i) * 2);
    // A backup that does not load keeps its row and its number but gets no button.
    if (!s.whole) continue;
    RefPtr<engine::ControlButton> button = MakeButton(GetLocalString("Restore"), 150, 20);
    if (!button) continue;
    button->setPosition(Vec2(width - 75, y));
    // Counted from 1, because 0 in asking_ means that no question is open.
    const int n = static_cast<int>(i) + 1;
    button->setCallbackName("press_BackupRestore");
    button->setCallback([this, n](Node*, int) {
      M_PlayEffect("sound/effect/button");
      askRestore(n);
    });
    rows->addChild(button, 0, static_cast<int>(i) * 2 + 1);
  }
  rows->setVisible(true);
  setLine("0/2", sets.empty() ? GetLocalString("No backups yet") : "");
  if (Node* ok = engine::findLayoutNode(this, "0/40")) ok->setVisible(false);
  if (auto* close = engine::findLayoutNode<engine::ControlButton>(this, "0/41")) {
    close->setTitleForState(GetLocalString("닫기"), engine::ControlState::Normal);
    // Alone, the close button stands in the middle; askRestore moves it 120 to the left to make
    // room for OK.
    close->setPositionX(close->getParent()->getContentSize().width / 2);
  }
}

// Reads the list again and checks n against it; a number out of range leaves the rows as they are.
void GameBackupList::askRestore(int n) {
  const std::vector<std::string> sets = ListSaveBackups();
  if (n < 1 || n > static_cast<int>(sets.size())) return;
  asking_ = n;
  const SaveSetSummary s = ReadSaveSetSummary(SaveBackupFolder(sets[static_cast<size_t>(n - 1)]));
  if (Node* rows = engine::findLayoutNode(this, "0/3")) rows->setVisible(false);
  setLine("0/2", FormatText(GetLocalString("RESTORE BACKUP ASK"), {RowText(s)}));
  if (Node* ok = engine::findLayoutNode(this, "0/40")) ok->setVisible(true);
  if (auto* close = engine::findLayoutNode<engine::ControlButton>(this, "0/41")) {
    close->setTitleForState(GetLocalString("취소"), engine::ControlState::Normal);
    close->setPositionX(close->getParent()->getContentSize().width / 2 - 120);
  }
}

void GameBackupList::press_BackupRestoreOK(Node*, int) {
  if (asking_ <= 0) return;
  M_PlayEffect("sound/effect/button");
  const int n = asking_;
  if (!RestoreSaveBackupAndLoad(n)) {
    // The message has to follow showRows, which writes the same line itself.
    showRows();
    setLine("0/2", GetLocalString("This backup does not load"));
    return;
  }
  // The start-up runs again with the restored company, as after a deleted save.
  engine::Director& director = engine::Director::instance();
  // Popping to the root first makes the replaced scene the bottom one, so no pushed scene stays
  // beneath the start-up.
  director.popToRootScene();
  director.replaceScene(GameLogoScene::scene());
}

// Closes the dialog only from the list; during a question it cancels and returns to the rows. The
// back key takes the same path.
void GameBackupList::press_BackupClose(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (asking_ > 0) {
    showRows();
    return;
  }
  close();
}

void GameBackupList::onBack() { press_BackupClose(this, 0); }

void AddBackupButton(Node* settingsPage) {
  if (!settingsPage || settingsPage->getChildByTag(kBackupButtonTag)) return;
  RefPtr<engine::ControlButton> button = MakeButton(GetLocalString("Backups"), 180, 18);
  if (!button) return;
  // Between the help link and the delete button of the settings page, whose layout is laid out
  // for the 960-wide design space at the window's centre.
  button->setPosition(settingsPage->convertToNodeSpace(Vec2(scrCx - 480 + 720, scrCy - 320 + 190)));
  button->setCallbackName("press_Backups");
  button->setCallback([settingsPage](Node*, int) {
    M_PlayEffect("sound/effect/button");
    // Climbs to the node directly under the scene, so that the list lies over the whole screen and
    // not inside the page.
    Node* screen = settingsPage;
    while (screen->getParent() && !dynamic_cast<engine::Scene*>(screen->getParent())) screen = screen->getParent();
    GameBackupList::open(screen);
  });
  settingsPage->addChild(button, 10, kBackupButtonTag);
}
