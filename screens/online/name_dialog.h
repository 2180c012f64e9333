#pragma once
// The social sign-in dialog: an edit box for the display name with OK and Cancel. An empty
// name is refused with a line in the dialog. With a request state to watch, OK keeps the
// dialog up until the sign-in has gone through, and shows why when it has not.
#include <functional>
#include <string>

#include "engine/edit_box.h"
#include "screens/online/online_dialog.h"

constexpr const char* kNameDialogFile = "scenes/LayerNameDialog.ccbi";

class OnlineNameDialog : public OnlineDialog {
 public:
  static engine::RefPtr<OnlineNameDialog> create();
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // submit gets the trimmed name; state (may be null) answers the request state of the
  // sign-in (0 none, 1 sent, 2 done, 3 failed) once submit has run.
  void setup(const std::string& suggested, std::function<void(const std::string&)> submit,
             std::function<int()> state);

  void press_NameOK(engine::Node* sender, int event);
  void press_NameCancel(engine::Node* sender, int event);

  engine::EditBox* editBox();
  bool isWaiting() const { return waiting_; }

 protected:
  OnlineNameDialog() = default;
  ~OnlineNameDialog() override;
  void onBack() override { press_NameCancel(this, 0); }

 private:
  void setWaiting(bool waiting);

  std::function<void(const std::string&)> submit_;
  std::function<int()> state_;
  std::string suggested_;
  bool waiting_ = false;
  bool replaceSuggested_ = false;
};

// Opens the dialog over everything (one at a time: a second call refills the one shown).
OnlineNameDialog* OpenNameDialog(const std::string& suggested,
                                 std::function<void(const std::string&)> submit,
                                 std::function<int()> state = nullptr);
// The dialog on screen, or null.
OnlineNameDialog* SharedNameDialog();

// Leading and trailing blanks removed.
std::string TrimDialogText(const std::string& text);
