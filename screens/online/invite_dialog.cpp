/*
 * Runs the friend-code dialog: it shows the player's own code, checks a typed one and follows the
 * request until it is answered. OpenInviteDialog fills the dialog through setup and adds it to the
 * overlay, or refills the one already running. press_InviteAdd hands the code to
 * actions_.addFriend and sets waiting_; update then polls the two result callbacks until one of
 * them ends the wait. g_inviteDialog points at the dialog from onEnter until onExit.
 */
#include "screens/online/invite_dialog.h"

#include <cctype>

#include "engine/control_button.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/online/name_dialog.h"

using engine::Node;
using engine::RefPtr;

namespace {

OnlineInviteDialog* g_inviteDialog = nullptr;

const engine::LayoutContractRegistration kInviteDialogContract({
    .file = kInviteDialogFile,
    .owner = "OnlineInviteDialog",
    .rootClass = "OnlineInviteDialog",
    .nodes = {{"0", "any"}, {"0/1", "label"}, {"0/2", "label"}, {"0/6/0", "label"},
              {"0/3", "edit"}, {"0/4", "label"}, {"0/40", "button"}, {"0/42", "button"}},
    .callbacks = {"press_InviteAdd", "press_InviteClose"},
});

// Codes are handed on by voice and by hand: compare them without case.
std::string Upper(std::string s) {
  // std::toupper is undefined for negative values, which a plain char can hold for bytes above
  // 127, hence the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const engine::Color4B kLineBad{210, 50, 40, 255};
const engine::Color4B kLineGood{40, 140, 70, 255};

}  // namespace

RefPtr<OnlineInviteDialog> OnlineInviteDialog::create() {
  RefPtr<OnlineInviteDialog> d(new OnlineInviteDialog());
  return d->init() ? d : nullptr;
}

OnlineInviteDialog::~OnlineInviteDialog() {
  if (g_inviteDialog == this) g_inviteDialog = nullptr;
}

bool OnlineInviteDialog::init() {
  if (!engine::Layer::init()) return false;
  bindLayoutCallback("press_InviteAdd", [this](Node* s, int e) { press_InviteAdd(s, e); });
  bindLayoutCallback("press_InviteClose", [this](Node* s, int e) { press_InviteClose(s, e); });
  return true;
}

engine::EditBox* OnlineInviteDialog::editBox() { return engine::findLayoutNode<engine::EditBox>(this, "0/3"); }

void OnlineInviteDialog::setup(const std::string& code, InviteActions actions) {
  code_ = TrimDialogText(code);
  actions_ = std::move(actions);
  if (auto* label = engine::findLayoutNode<engine::Label>(this, "0/6/0"))
    label->setString(code_.empty() ? std::string("-") : code_);
  // Return in the box takes the same path as the button, so press_InviteAdd has to test waiting_
  // itself and can't rely on the disabled button.
  if (engine::EditBox* box = editBox())
    box->onReturn = [this](engine::EditBox*) { press_InviteAdd(this, 0); };
  setWaiting(false);
  setLine("0/4", "");
}

void OnlineInviteDialog::onEnter() {
  OnlineDialog::onEnter();
  g_inviteDialog = this;
  if (engine::EditBox* box = editBox()) box->setPlaceHolder(GetLocalString("초대 코드"));
  // No code came back: say so instead of an empty frame.
  if (code_.empty()) showLine(GetLocalString("초대 코드를 받지 못했습니다. 잠시 후 다시 시도해 주세요."), false);
  scheduleUpdate();
}

void OnlineInviteDialog::onExit() {
  // Cleared only by the dialog it points at, so one that leaves late can't wipe the pointer to its
  // successor.
  if (g_inviteDialog == this) g_inviteDialog = nullptr;
  OnlineDialog::onExit();
}

void OnlineInviteDialog::showLine(const std::string& text, bool good) {
  setLine("0/4", text);
  if (auto* label = engine::findLayoutNode<engine::Label>(this, "0/4"))
    label->setTextColor(good ? kLineGood : kLineBad);
}

void OnlineInviteDialog::setWaiting(bool waiting) {
  waiting_ = waiting;
  if (auto* add = engine::findLayoutNode<engine::ControlButton>(this, "0/42")) add->setEnabled(!waiting);
  if (engine::EditBox* box = editBox()) box->setEnabled(!waiting);
}

void OnlineInviteDialog::press_InviteAdd(Node*, int) {
  if (isClosed() || waiting_) return;
  M_PlayEffect("sound/effect/button");
  engine::EditBox* box = editBox();
  const std::string code = TrimDialogText(box ? box->getText() : std::string());
  if (code.empty()) {
    showLine(GetLocalString("친구의 초대 코드를 입력해 주세요."), false);
    return;
  }
  // With an own code of "ab3", a typed "AB3" is refused here. When no own code came back there is
  // nothing to compare, and the typed code goes on.
  if (!code_.empty() && Upper(code) == Upper(code_)) {
    showLine(GetLocalString("자신의 초대 코드는 추가할 수 없습니다."), false);
    return;
  }
  if (box) box->endEditing();
  if (!actions_.addFriend) return;
  // Holds a reference in case the callback takes the dialog off the screen; the lines after it
  // still use this object.
  RefPtr<OnlineInviteDialog> keep(this);
  actions_.addFriend(code);
  setWaiting(true);
  showLine(GetLocalString("친구를 추가하는 중입니다..."), true);
  // Polls at once. addFriend must already have moved addResult away from 0 by now, because update
  // reads 0 as a request that never went out.
  update(0);
}

void OnlineInviteDialog::press_InviteClose(Node*, int) {
  if (isClosed()) return;
  M_PlayEffect("sound/effect/button");
  close();
}

void OnlineInviteDialog::update(float) {
  if (!waiting_ || isClosed()) return;
  const int result = actions_.addResult ? actions_.addResult() : 0;
  const int state = actions_.requestState ? actions_.requestState() : 0;
  // The result decides before the request state. Success empties the box for another friend, while
  // a refusal leaves the typed code there to be corrected. A result of 1 with any state but 3
  // keeps waiting. A missing callback counts as 0 and so ends the wait with the connection
  // message.
  if (result == 2) {
    setWaiting(false);
    if (engine::EditBox* box = editBox()) box->setText("");
    showLine(GetLocalString("친구로 추가되었습니다."), true);
  } else if (result == 3) {
    setWaiting(false);
    showLine(GetLocalString("친구를 추가하지 못했습니다. 초대 코드를 확인해 주세요."), false);
  } else if (state == 3 || result == 0) {
    setWaiting(false);
    showLine(GetLocalString("서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요."), false);
  }
}

OnlineInviteDialog* SharedInviteDialog() {
  return g_inviteDialog && !g_inviteDialog->isClosed() ? g_inviteDialog : nullptr;
}

OnlineInviteDialog* OpenInviteDialog(const std::string& code, InviteActions actions) {
  if (OnlineInviteDialog* shown = SharedInviteDialog(); shown && shown->isRunning()) {
    shown->setup(code, std::move(actions));
    return shown;
  }
  Node* root = OnlineOverlayRoot();
  if (!root) return nullptr;
  RefPtr<OnlineInviteDialog> dialog = LoadOnlineDialog<OnlineInviteDialog>(kInviteDialogFile, "OnlineInviteDialog");
  if (!dialog) return nullptr;
  dialog->setup(code, std::move(actions));
  // Order 10 puts the dialog above the banner at 0 and below the sponsor panel at 20.
  root->addChild(dialog, 10);
  return dialog.get();
}
