/*
 * Runs the name dialog from opening to the end of the sign-in. OpenNameDialog loads the layout,
 * setup stores the callbacks and fills the box, and onEnter starts typing. OK hands the trimmed
 * name to submit, then update polls the state callback until it reports success, which closes the
 * dialog, or failure, which unlocks it for another try. A file-wide pointer tracks the dialog on
 * screen so that a second request refills it.
 */
#include "screens/online/name_dialog.h"

#include "engine/control_button.h"
#include "engine/layout_contract.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Not an owner: set in onEnter, and cleared in onExit and the destructor so that it cannot dangle.
OnlineNameDialog* g_nameDialog = nullptr;

const engine::LayoutContractRegistration kNameDialogContract({
    .file = kNameDialogFile,
    .owner = "OnlineNameDialog",
    .rootClass = "OnlineNameDialog",
    .nodes = {{"0", "any"}, {"0/1", "label"}, {"0/2", "label"}, {"0/3", "edit"},
              {"0/4", "label"}, {"0/40", "button"}, {"0/41", "button"}},
    .callbacks = {"press_NameOK", "press_NameCancel"},
});

}  // namespace

// Blanks inside the text stay. For "  Ann \n" the first kept index is 2 and the last is 4, so
// three characters from 2 are returned; a text of blanks alone gives an empty string.
std::string TrimDialogText(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

RefPtr<OnlineNameDialog> OnlineNameDialog::create() {
  RefPtr<OnlineNameDialog> d(new OnlineNameDialog());
  return d->init() ? d : nullptr;
}

bool OnlineNameDialog::init() {
  if (!engine::Layer::init()) return false;
  bindLayoutCallback("press_NameOK", [this](Node* s, int e) { press_NameOK(s, e); });
  bindLayoutCallback("press_NameCancel", [this](Node* s, int e) { press_NameCancel(s, e); });
  return true;
}

OnlineNameDialog::~OnlineNameDialog() {
  // Compared first, because a newer dialog may already have taken the pointer.
  if (g_nameDialog == this) g_nameDialog = nullptr;
}

void OnlineNameDialog::onExit() {
  if (g_nameDialog == this) g_nameDialog = nullptr;
  OnlineDialog::onExit();
}

engine::EditBox* OnlineNameDialog::editBox() { return engine::findLayoutNode<engine::EditBox>(this, "0/3"); }

// Also called on a dialog already on screen, so it resets the waiting state and the message line
// as well.
void OnlineNameDialog::setup(const std::string& suggested, std::function<void(const std::string&)> submit,
                             std::function<int()> state) {
  submit_ = std::move(submit);
  state_ = std::move(state);
  suggested_ = suggested;
  if (engine::EditBox* box = editBox()) {
    box->setText(suggested);
    box->setPlaceHolder(GetLocalString("이름"));
    box->onReturn = [this](engine::EditBox*) { press_NameOK(this, 0); };
    // The suggested name stands selected: the first keys typed replace it, a first Backspace
    // edits it.
    replaceSuggested_ = !suggested.empty();
    box->onChanged = [this](engine::EditBox* b, const std::string& text) {
      if (!replaceSuggested_) return;
      replaceSuggested_ = false;
      // With "Player" suggested, a first key "A" makes "PlayerA", and the box is set to "A". A
      // Backspace gives the shorter "Playe", which stays. The flag is cleared before setText, so a
      // change reported from inside that call is ignored.
      if (text.size() > suggested_.size() && text.rfind(suggested_, 0) == 0) b->setText(text.substr(suggested_.size()));
    };
  }
  setWaiting(false);
  setLine("0/4", "");
}

void OnlineNameDialog::onEnter() {
  OnlineDialog::onEnter();
  g_nameDialog = this;
  // Translation put the layout's texts in; the typed name and the line stay as they are.
  if (engine::EditBox* box = editBox()) {
    box->setPlaceHolder(GetLocalString("이름"));
    // The player came here to type: the box takes the keys at once.
    box->beginEditing();
  }
  setLine("0/4", "");
  scheduleUpdate();
}

// Locks OK and the box while a request runs; Cancel stays usable.
void OnlineNameDialog::setWaiting(bool waiting) {
  waiting_ = waiting;
  if (auto* ok = engine::findLayoutNode<engine::ControlButton>(this, "0/40")) ok->setEnabled(!waiting);
  if (engine::EditBox* box = editBox()) box->setEnabled(!waiting);
}

void OnlineNameDialog::press_NameOK(Node*, int) {
  if (isClosed() || waiting_) return;
  M_PlayEffect("sound/effect/button");
  engine::EditBox* box = editBox();
  const std::string name = TrimDialogText(box ? box->getText() : std::string());
  if (name.empty()) {
    setLine("0/4", GetLocalString("이름을 입력해 주세요."));
    return;
  }
  if (box) box->endEditing();
  // submit_ is outside code that may take the dialog off the screen; this reference keeps the
  // object alive until the method returns.
  RefPtr<OnlineNameDialog> keep(this);
  if (submit_) submit_(name);
  if (!state_) {
    close();
    return;
  }
  setWaiting(true);
  setLine("0/4", GetLocalString("로그인 중입니다..."));
  // Polls at once, so a request that is already finished or was not sent is handled within this
  // press.
  update(0);
}

// Works while waiting too, but closes the dialog without calling off a name already submitted.
void OnlineNameDialog::press_NameCancel(Node*, int) {
  if (isClosed()) return;
  M_PlayEffect("sound/effect/button");
  close();
}

void OnlineNameDialog::update(float) {
  if (!waiting_ || !state_ || isClosed()) return;
  const int state = state_();
  if (state == 2) {
    close();
    return;
  }
  // State 0 counts as failure because submit has already run: no request is under way, and waiting
  // on would lock the dialog. State 1 falls through and keeps waiting.
  if (state == 3 || state == 0) {
    setWaiting(false);
    setLine("0/4", GetLocalString("로그인하지 못했습니다. 잠시 후 다시 시도해 주세요."));
  }
}

OnlineNameDialog* SharedNameDialog() { return g_nameDialog && !g_nameDialog->isClosed() ? g_nameDialog : nullptr; }

// Returns null when there is no overlay or the layout does not load. setup runs before addChild so
// that the box is filled when onEnter starts editing. The overlay owns the dialog afterwards; the
// returned pointer is borrowed.
OnlineNameDialog* OpenNameDialog(const std::string& suggested, std::function<void(const std::string&)> submit,
                                 std::function<int()> state) {
  if (OnlineNameDialog* shown = SharedNameDialog(); shown && shown->isRunning()) {
    shown->setup(suggested, std::move(submit), std::move(state));
    return shown;
  }
  Node* root = OnlineOverlayRoot();
  if (!root) return nullptr;
  RefPtr<OnlineNameDialog> dialog = LoadOnlineDialog<OnlineNameDialog>(kNameDialogFile, "OnlineNameDialog");
  if (!dialog) return nullptr;
  dialog->setup(suggested, std::move(submit), std::move(state));
  root->addChild(dialog, 10);
  return dialog.get();
}
