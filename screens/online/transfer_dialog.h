#pragma once
// Moving a company to another computer. On the old computer the options page shows a transfer
// code (the account id and a one-time code); on the new one "I have a transfer code" opens this
// dialog: the player types both, the server hands the account over, the company is downloaded
// and the game starts again with it. A wrong, used or expired code is said in the dialog and
// changes nothing.
#include <string>

#include "engine/edit_box.h"
#include "screens/online/online_dialog.h"

class OnlineTransferDialog : public OnlineDialog {
 public:
  static engine::RefPtr<OnlineTransferDialog> create();
  bool init() override;
  void onEnter() override;
  void update(float dt) override;

  void press_NameOK(engine::Node* sender, int event);
  void press_NameCancel(engine::Node* sender, int event);
  engine::EditBox* editBox();

 protected:
  OnlineTransferDialog() = default;
  void onBack() override { press_NameCancel(this, 0); }

 private:
  enum class Step { Typing, Taking, Downloading };
  void fail(const std::string& why);
  Step step_ = Step::Typing;
  int waitFrames_ = 0;
};

// Opens the dialog over everything; null when the game is offline (a toast says so).
OnlineTransferDialog* OpenTransferDialog();

// The account id and the code in what the player typed: "hv" and 20 hex digits, then the
// eight letters and digits of the code, with any spaces or dashes. False when it is neither.
bool SplitTransferText(const std::string& typed, std::string* account, std::string* code);
// The two lines the old computer shows: the account id, then the code.
std::string TransferCodeText(const std::string& account, const std::string& code);
