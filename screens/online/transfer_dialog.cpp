#include "screens/online/transfer_dialog.h"

#include <cctype>

#include "engine/control_button.h"
#include "engine/director.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/quor_network.h"
#include "screens/common/online_hooks.h"
#include "screens/common/toast.h"
#include "screens/online/name_dialog.h"
#include "screens/start/logo_scene.h"

using engine::Node;
using engine::RefPtr;

namespace {

// The dialog shares the name dialog's layout: a title, a line of help, one edit box, a line
// for what went wrong, OK and Cancel.
constexpr const char* kLayoutClass = "OnlineNameDialog";
constexpr size_t kAccountChars = 22;  // "hv" and 20 hex digits
constexpr size_t kCodeChars = 8;
// A server that stops answering: the dialog gives up after this many frames (30 a second).
constexpr int kWaitFrames = 900;

QuorNetwork* Net() { return QuorNetwork::share(); }

}  // namespace

bool SplitTransferText(const std::string& typed, std::string* account, std::string* code) {
  std::string flat;
  for (unsigned char c : typed) {
    if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
    if (!std::isalnum(c)) return false;
    flat += char(c);
  }
  if (flat.size() != kAccountChars + kCodeChars) return false;
  std::string id = flat.substr(0, kAccountChars);
  for (char& c : id) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (id.rfind("hv", 0) != 0) return false;
  for (size_t i = 2; i < id.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  std::string rest = flat.substr(kAccountChars);
  for (char& c : rest) c = char(std::toupper(static_cast<unsigned char>(c)));
  *account = id;
  *code = rest;
  return true;
}

std::string TransferCodeText(const std::string& account, const std::string& code) {
  return account + "\n" + code;
}

RefPtr<OnlineTransferDialog> OnlineTransferDialog::create() {
  RefPtr<OnlineTransferDialog> d(new OnlineTransferDialog());
  return d->init() ? d : nullptr;
}

bool OnlineTransferDialog::init() {
  if (!engine::Layer::init()) return false;
  bindLayoutCallback("press_NameOK", [this](Node* s, int e) { press_NameOK(s, e); });
  bindLayoutCallback("press_NameCancel", [this](Node* s, int e) { press_NameCancel(s, e); });
  return true;
}

engine::EditBox* OnlineTransferDialog::editBox() { return engine::findLayoutNode<engine::EditBox>(this, "0/3"); }

void OnlineTransferDialog::onEnter() {
  OnlineDialog::onEnter();
  setLine("0/1", GetLocalString("이전 코드가 있습니다"));
  setLine("0/2", GetLocalString("다른 컴퓨터에 표시된 계정 ID와 이전 코드를 입력해 주세요."));
  if (auto* help = engine::findLayoutNode<engine::Label>(this, "0/2")) {
    help->setDimensions(540, 0);
    help->setFontSize(18);
  }
  if (engine::EditBox* box = editBox()) {
    box->setPlaceHolder("hv… ABCD-EFGH");
    box->setMaxLength(64);
    box->onReturn = [this](engine::EditBox*) { press_NameOK(this, 0); };
    box->beginEditing();
  }
  setLine("0/4", "");
  scheduleUpdate();
}

void OnlineTransferDialog::fail(const std::string& why) {
  step_ = Step::Typing;
  if (auto* ok = engine::findLayoutNode<engine::ControlButton>(this, "0/40")) ok->setEnabled(true);
  if (engine::EditBox* box = editBox()) box->setEnabled(true);
  setLine("0/4", why);
}

void OnlineTransferDialog::press_NameOK(Node*, int) {
  if (isClosed() || step_ != Step::Typing) return;
  M_PlayEffect("sound/effect/button");
  engine::EditBox* box = editBox();
  std::string account, code;
  if (!SplitTransferText(box ? box->getText() : std::string(), &account, &code)) {
    setLine("0/4", GetLocalString("계정 ID(hv로 시작)와 8자리 코드를 입력해 주세요."));
    return;
  }
  if (box) {
    box->endEditing();
    box->setEnabled(false);
  }
  if (auto* ok = engine::findLayoutNode<engine::ControlButton>(this, "0/40")) ok->setEnabled(false);
  step_ = Step::Taking;
  waitFrames_ = 0;
  setLine("0/4", GetLocalString("회사를 가져오는 중입니다..."));
  Net()->useTransferCode(account, code);
}

void OnlineTransferDialog::press_NameCancel(Node*, int) {
  if (isClosed() || step_ != Step::Typing) return;
  M_PlayEffect("sound/effect/button");
  close();
}

void OnlineTransferDialog::update(float) {
  if (isClosed() || step_ == Step::Typing) return;
  if (++waitFrames_ > kWaitFrames) {
    fail(GetLocalString("서버가 응답하지 않습니다. 잠시 후 다시 시도해 주세요."));
    return;
  }
  QuorNetwork* net = Net();
  if (step_ == Step::Taking) {
    if (net->transferUseState == 3) {
      fail(GetLocalString("이전 코드가 틀렸거나 이미 사용되었거나 만료되었습니다."));
      return;
    }
    if (net->transferUseState != 2) return;
    // The account is ours now: its company comes from its cloud copy.
    step_ = Step::Downloading;
    waitFrames_ = 0;
    net->downloadSaveFile("save", net->getCloudID(), 0);
    return;
  }
  if (net->downloadState == 1) return;
  // The local save (if any) is kept as a backup set before the company replaces it.
  if (net->downloadState == 2 && net->saveDownloadSaveDataToFile()) {
    close();
    // The start-up reads the company, signs in with the new secret and opens its port.
    engine::Director::instance().replaceScene(GameLogoScene::scene());
    return;
  }
  close();
  // The account came over, but it has no company on the server yet: play on from here.
  OpenToast(GetLocalString("이 계정에는 서버에 저장된 회사가 없습니다."));
}

OnlineTransferDialog* OpenTransferDialog() {
  if (!online::IsServerReady()) {
    OpenToast(GetLocalString("서버에 연결되어 있지 않습니다."));
    return nullptr;
  }
  Node* root = OnlineOverlayRoot();
  if (!root) return nullptr;
  RefPtr<OnlineTransferDialog> dialog = LoadOnlineDialog<OnlineTransferDialog>(kNameDialogFile, kLayoutClass);
  if (!dialog) return nullptr;
  root->addChild(dialog, 10);
  return dialog.get();
}
